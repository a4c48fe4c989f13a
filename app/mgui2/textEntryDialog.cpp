/*
 * Prompts for one line of text, decoding the caller's buffer into the line edit and encoding it
 * back on OK; Cancel leaves the buffer as it was. The buffer is held by pointer, so it must
 * outlive any acceptance of the dialog.
 */
#include "app/mgui2/textEntryDialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTextCodec>
#include <QVBoxLayout>

#include <cstring>

namespace {
QTextCodec* chart_codec() {
    QTextCodec* codec = QTextCodec::codecForName("GBK");
    return codec ? codec : QTextCodec::codecForLocale();
}
}  // namespace

textEntryDialog::textEntryDialog(const char* title, char* text, QWidget* parent)
    : QDialog(parent), title_(QString::fromUtf8(title ? title : "")), text_(text) {
    setWindowModality(Qt::WindowModal);
    resize(210, 120);
    setWindowTitle(title_);
    label_ = new QLabel(tr("Entry text:"));
    // strnlen looks at no more than 79 bytes, so a buffer without a terminator is not overrun.
    line_edit_ = new QLineEdit(
        text_ ? chart_codec()->toUnicode(text_, int(strnlen(text_, kBufferSize - 1))) : QString());
    buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QHBoxLayout* row = new QHBoxLayout;
    row->addWidget(label_);
    row->addWidget(line_edit_);
    QVBoxLayout* column = new QVBoxLayout(this);
    column->addLayout(row);
    column->addWidget(buttons_);
    // Qt runs slots in connection order, so the text is stored before accept closes the dialog.
    connect(buttons_, SIGNAL(accepted()), this, SLOT(getTextEntryValue()));
    connect(buttons_, SIGNAL(accepted()), this, SLOT(accept()));
    connect(buttons_, SIGNAL(rejected()), this, SLOT(reject()));
}

QByteArray textEntryDialog::encode_whole_characters(const QString& text, int capacity) {
    QTextCodec* codec = chart_codec();
    QByteArray out;
    for (int i = 0; i < text.size();) {
        // A surrogate pair is encoded as one character, since neither half converts alone.
        const int n = (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        const QByteArray bytes = codec->fromUnicode(text.mid(i, n));
        // With capacity 80 and 78 bytes stored, a two-byte character would make 80, over the limit
        // of 79, so the text ends at 78.
        if (out.size() + bytes.size() > capacity - 1) break;
        out += bytes;
        i += n;
    }
    return out;
}

void textEntryDialog::getTextEntryValue() {
    if (!text_) return;
    const QByteArray bytes = encode_whole_characters(line_edit_->text(), kBufferSize);
    memcpy(text_, bytes.constData(), size_t(bytes.size()));
    text_[bytes.size()] = '\0';
}
