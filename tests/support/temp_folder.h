// A test's scratch folder.
#pragma once

#include "platform/temp_folder.h"

namespace qv::test {

using qv::TempFolder;

}  // namespace qv::test
