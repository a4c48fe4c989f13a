/*
 * Finds the user's hosts file, parses it into a map and builds web page addresses from one of its
 * values. web_page_address asks host_setting, which works out the path and has read_hosts_file
 * parse the file again on each call, so an edit counts from the next call. Failures pass from step
 * to step as empty strings.
 */
#include "app/hostsFile.h"

#include <QUrl>

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace {

// A blank-only string gives an empty one; past that test a last non-blank must exist, so the
// length cannot overflow.
std::string trimmed(const std::string& s) {
    const char* blanks = " \t\r\n";
    const std::size_t first = s.find_first_not_of(blanks);
    if (first == std::string::npos) return std::string();
    return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

}  // namespace

std::string hosts_file_path() {
    const char* home = std::getenv("HOME");
    if (!home || !*home) return std::string();
    std::string path = home;
    // HOME "/home/u" and "/home/u/" both give "/home/u/tvhosts.ini".
    if (path.back() != '/') path += '/';
    return path + "tvhosts.ini";
}

std::map<std::string, std::string> read_hosts_file(const std::string& path) {
    std::map<std::string, std::string> values;
    std::ifstream in(path);
    std::string line;
    // The count includes blank and comment lines, so a message shows the line an editor shows. A
    // file that did not open skips the loop and leaves the map empty.
    for (int number = 1; in && std::getline(in, line); ++number) {
        const std::size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        line = trimmed(line);
        if (line.empty()) continue;
        const std::size_t equals = line.find('=');
        const std::string key =
            equals == std::string::npos ? std::string() : trimmed(line.substr(0, equals));
        if (key.empty()) {
            std::fprintf(stderr, "%s:%d: not a \"key = value\" line, skipped\n", path.c_str(),
                         number);
            continue;
        }
        // Only the first "=" splits, so "k = a=b" gives "a=b"; a repeated key keeps its last
        // value.
        values[key] = trimmed(line.substr(equals + 1));
    }
    return values;
}

std::string host_setting(const std::string& key) {
    const std::string path = hosts_file_path();
    if (path.empty()) return std::string();
    const auto values = read_hosts_file(path);
    const auto found = values.find(key);
    return found == values.end() ? std::string() : found->second;
}

QString web_page_address(const QString& page) {
    const QString host = QString::fromStdString(host_setting("web_host"));
    if (host.isEmpty()) return QString();
    QUrl url(host.contains("://") ? host : "http://" + host, QUrl::StrictMode);
    // A longer path is refused because setPath below would silently replace it.
    const bool usable = url.isValid() && (url.scheme() == "http" || url.scheme() == "https") &&
                        !url.host().isEmpty() && url.userInfo().isEmpty() &&
                        url.query().isEmpty() && url.fragment().isEmpty() &&
                        (url.path().isEmpty() || url.path() == "/");
    if (!usable) {
        std::fprintf(stderr, "web_host \"%s\" in %s is not a web host, nothing opened\n",
                     host.toUtf8().constData(), hosts_file_path().c_str());
        return QString();
    }
    // The page must start with "/", or the address becomes invalid and comes back empty.
    url.setPath(page);
    return url.toString(QUrl::FullyEncoded);
}
