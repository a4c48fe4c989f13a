#pragma once
// The texts the window shows when a file opens or is refused.
#include <QByteArray>
#include <QString>

#include <string>

// Why a path cannot be a data file at all (missing, a folder, empty, unreadable);
// empty when it is a readable file with content.
std::string unopenable_reason(const char* path);
// The bytes of the file a path names. A name that is not valid in the locale's encoding reaches
// the window decoded with replacement characters and encodes back to other bytes: the file's
// folder is then searched for the one entry whose name decodes to the same text.
QByteArray local_file_name(const QString& path);

// The description read from a file's header may be GBK or UTF-8: as UTF-8, or empty when
// it is neither.
std::string description_as_utf8(const char* text);
