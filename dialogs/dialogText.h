#pragma once
// Numbers and texts between records and the dialogs' controls.
//
// Numbers: shown with ConvertDoubleToString into 16 characters with the field's own
// tolerance, read back by the C rules of atof and atoi on the text's 8-bit form (text that
// does not begin with a number reads as 0). The C rules follow LC_NUMERIC: the program and
// the test mains call set_numeric_locale_c() once QApplication exists.
#include <QByteArray>
#include <QString>

class QLineEdit;

QString number_text(double value, double tolerance);
void show_number(QLineEdit* edit, double value, double tolerance);
void show_int(QLineEdit* edit, int value);  // "%d"
double read_number(const QLineEdit* edit);  // atof
int read_int(const QLineEdit* edit);        // atoi

// A text from a data file or a layer name (UTF-8, else GBK); the bytes themselves, as Latin-1,
// when neither fits.
QString decode_data_text(const char* bytes);
// A file name as the file system takes it.
QByteArray file_name_bytes(const QString& name);

// Sets LC_NUMERIC to "C". QApplication takes the user's locale from LC_ALL, which overrides
// an LC_NUMERIC variable: call this after QApplication is built.
void set_numeric_locale_c();
