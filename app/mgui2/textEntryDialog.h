#pragma once
// A one-line text prompt over the caller's 80-byte buffer. The buffer holds GBK text (the
// chart files' encoding); an accepted entry is stored as at most 79 bytes, cut after the last
// whole character, with the terminating zero.
#include <QDialog>

class QDialogButtonBox;
class QLabel;
class QLineEdit;

class textEntryDialog : public QDialog {
    Q_OBJECT
  public:
    static const int kBufferSize = 80;

    textEntryDialog(const char* title, char* text, QWidget* parent = nullptr);

    // The GBK bytes of text, cut so that they and a zero fit into `capacity` bytes.
    static QByteArray encode_whole_characters(const QString& text, int capacity);

  public slots:
    void getTextEntryValue();

  private:
    QLabel* label_;
    QLineEdit* line_edit_;
    QDialogButtonBox* buttons_;
    QString title_;
    char* text_;
};
