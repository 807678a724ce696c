// Tests of the three-track disc against AccurateRip files that
// with_http_server.py serves on 127.0.0.1.
#pragma once

#include "host/three_track_disc.h"
#include "support/environment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class ServedDiscTest : public ::testing::Test {
  protected:
    void SetUp() override {
        server_ = fromEnvironment("VANTREL_HTTP_URL");
        served_ = fromEnvironment("VANTREL_HTTP_FOLDER");
        ASSERT_FALSE(server_.empty() || served_.empty())
            << "run by with_http_server.py, which serves the files";
        tracks_ = writeThreeTrackDisc(host_);
    }

    // The base of a database that has `file` as the disc's file.
    std::string serveDatabase(const std::string& name, const Bytes& file) const {
        return serveDiscFile(server_, served_, name, file);
    }

    HostInstall host_;
    std::vector<ProvedTrack> tracks_;
    std::string server_;
    std::string served_;
};
