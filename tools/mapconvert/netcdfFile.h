#ifndef TOOLS_MAPCONVERT_NETCDFFILE_H
#define TOOLS_MAPCONVERT_NETCDFFILE_H

#include <string>
#include <vector>

// A NetCDF file opened for reading whole one-dimensional variables.
class netcdfFile {
  public:
    explicit netcdfFile(const std::string& path);
    ~netcdfFile();
    netcdfFile(const netcdfFile&) = delete;
    netcdfFile& operator=(const netcdfFile&) = delete;

    bool ok() const { return id_ >= 0; }
    bool has(const std::string& name) const;
    // The whole variable converted to the element type; empty when missing.
    std::vector<int> ints(const std::string& name) const;
    std::vector<unsigned short> ushorts(const std::string& name) const;
    double attribute(const std::string& variable, const std::string& name, double fallback) const;
    std::vector<std::string> variable_names() const;

  private:
    int id_ = -1;
};

#endif
