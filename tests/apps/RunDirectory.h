#pragma once
// A fresh folder per test for the stores, settings and reports of the processes it runs, with a
// settings file that keeps every socket of the run on loopback; removed after the test.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/apps/ReportFile.h"

namespace Ruckmoor::Testing {

struct RunDirectory : ::testing::Test {
    /// `kind` names the folder, so the runs of different tests never share one.
    explicit RunDirectory(const std::string& kind)
        : dir(::testing::TempDir() + "ruckmoor-" + kind + "-" + std::to_string(getpid()) + "/") {}
    void SetUp() override {
        ASSERT_EQ(system(("mkdir -p " + dir).c_str()), 0);
        std::ofstream(dir + "config.json") << R"({"net.listenAddress": "127.0.0.1", "net.advertiseAddress": "127.0.0.1"})";
    }
    void TearDown() override { system(("rm -rf " + dir).c_str()); }

    /// The report `who` wrote to <dir>/<who>.json, or null when there is none.
    nlohmann::json Report(const std::string& who) const { return ReadReport(dir + who + ".json"); }

    const std::string dir;
};

}  // namespace Ruckmoor::Testing
