#ifndef TALVIX_TESTS_UTIL_DECIMAL_COMMA_SUPPORT_H
#define TALVIX_TESTS_UTIL_DECIMAL_COMMA_SUPPORT_H

#include <string>

// A locale whose decimal separator is a comma (de_DE.UTF-8), loadable while this object
// lives. When the system has none compiled, one is generated once with localedef into a
// temporary directory and LOCPATH points there for the object's lifetime (a death test's child
// inherits it); the variable is put back afterwards. name() is empty when impossible.
class DecimalCommaLocale {
  public:
    DecimalCommaLocale();
    ~DecimalCommaLocale();
    DecimalCommaLocale(const DecimalCommaLocale&) = delete;
    DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;

    const std::string& name() const { return name_; }

  private:
    std::string name_;
    bool path_set_ = false;
    bool had_path_ = false;
    std::string saved_path_;
};

#endif
