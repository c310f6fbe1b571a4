// An empty folder that is removed with everything in it.
#pragma once

#include <string>

namespace qv {

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;

    const std::string& Path() const { return _path; }

private:
    std::string _path;
};

}  // namespace qv
