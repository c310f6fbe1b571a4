// A test against the built service, started on a free loopback port with a scratch data folder.
#pragma once

#include <gtest/gtest.h>

#include "support/service_http.h"
#include "support/service_process.h"
#include "support/temp_folder.h"

namespace qv::test {

class ServiceTest : public testing::Test {
protected:
    explicit ServiceTest(std::vector<std::string> arguments = {})
        : service({folder.Path(), "", std::move(arguments)}), http(service.Port()) {}

    TempFolder folder;
    ServiceProcess service;
    ServiceHttp http;
};

}  // namespace qv::test
