#pragma once
// The hosts file: the web hosts the program may contact, kept apart from tvconfig16.ini (whose
// layout is fixed) in HOME/tvhosts.ini. Lines "key = value"; "#" starts a comment. Keys:
//   web_host   the maker's web site of the home and download pages, e.g. www.example.com
//              or https://www.example.com:8080
// No file, or an empty value, means no host: the commands that need one open nothing.
#include <QString>
#include <map>
#include <string>

std::string hosts_file_path();  // empty when HOME is not set
// Keys and values of the file; empty when it cannot be read. Malformed lines are skipped with
// one line on stderr each.
std::map<std::string, std::string> read_hosts_file(const std::string& path);
// The value of the key in the hosts file; empty when none.
std::string host_setting(const std::string& key);
// The address of a page ("/downloads.html") on the web host; empty when no usable host is set
// (an unusable one is reported on stderr).
QString web_page_address(const QString& page);
