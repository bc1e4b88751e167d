#pragma once
// Runs a test under a chosen number format and restores the previous one afterwards.
#include "matchmaking/NumberFormat.h"

namespace Pairwell {

class ScopedNumberFormat {
public:
    explicit ScopedNumberFormat(NumberFormat format) : previous_(NumberFormat::Use(std::move(format))) {}
    ~ScopedNumberFormat() { NumberFormat::Use(previous_); }
    ScopedNumberFormat(const ScopedNumberFormat&) = delete;

    static NumberFormat Dot() { return NumberFormat{".", "-", ","}; }
    static NumberFormat Comma() { return NumberFormat{",", "-", "."}; }

private:
    NumberFormat previous_;
};

}  // namespace Pairwell
