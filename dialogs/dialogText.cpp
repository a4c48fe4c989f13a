/*
 * Converts values to and from the text of line edits and decodes bytes from data files. The
 * decimal separator that read_number() accepts follows LC_NUMERIC, so set_numeric_locale_c() has
 * to run before numbers are read.
 */
#include "dialogs/dialogText.h"

#include <QFile>
#include <QLineEdit>

#include <clocale>
#include <cstdio>
#include <cstdlib>

#include "util/mNumberText.h"
#include "util/mSystem.h"

QString number_text(double value, double tolerance) {
    char buffer[16] = {0};
    ConvertDoubleToString(buffer, sizeof buffer, value, tolerance);
    return QString::fromLatin1(buffer);
}

void show_number(QLineEdit* edit, double value, double tolerance) {
    edit->setText(number_text(value, tolerance));
}

void show_int(QLineEdit* edit, int value) { edit->setText(QString::asprintf("%d", value)); }

double read_number(const QLineEdit* edit) { return atof(edit->text().toLocal8Bit().constData()); }

int read_int(const QLineEdit* edit) { return atoi(edit->text().toLocal8Bit().constData()); }

QString decode_data_text(const char* bytes) {
    if (!bytes) return QString();
    wchar_t* wide = nullptr;
    const int n = ConvertStringA2W(bytes, &wide);
    if (n < 0 || !wide) return QString::fromLatin1(bytes);
    QString text = QString::fromWCharArray(wide, n);
    // The wide buffer belongs to this function; fromWCharArray has made its own copy, so it can be
    // freed before returning.
    free(wide);
    return text;
}

QByteArray file_name_bytes(const QString& name) { return QFile::encodeName(name); }

void set_numeric_locale_c() { setlocale(LC_NUMERIC, "C"); }
