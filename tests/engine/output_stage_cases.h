// The points at which the Amiga output's response is held to its output stage's figures: both
// models, the LED filter out and lit, 1 to 15 kHz.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "playback_options.h"

namespace soundtest {

struct ResponseCase {
    AmigaOutput model;
    bool led;
    double hz;
};

inline std::vector<ResponseCase> ResponseCases()
{
    std::vector<ResponseCase> cases;
    for (AmigaOutput model : {AmigaOutput::kA500, AmigaOutput::kA1200}) {
        for (bool led : {false, true}) {
            for (double hz : {1000.0, 3000.0, 5000.0, 10000.0, 15000.0})
                cases.push_back({model, led, hz});
        }
    }
    return cases;
}

inline std::string ResponseCaseName(const testing::TestParamInfo<ResponseCase>& info)
{
    return std::string(info.param.model == AmigaOutput::kA500 ? "A500" : "A1200") + (info.param.led ? "Led" : "") +
           std::to_string(int(info.param.hz)) + "Hz";
}

}  // namespace soundtest
