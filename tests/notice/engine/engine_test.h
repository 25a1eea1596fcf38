#pragma once
// The base of the engine tests: every test runs on SQLite and on PostgreSQL (skipped when no
// PostgreSQL server is there), each directly and through the data service. Param is the backend
// alone, or the backend and a case of a table: std::tuple<Backend, Case>.

#include "tests/notice/engine/engine_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <type_traits>

namespace kp::test {

template <class Param = Backend>
class EngineTest : public testing::TestWithParam<Param> {
protected:
    void SetUp() override {
        KP_START_ENGINE_FIXTURE(f, Which());
        Add_Data(*f);
    }
    // The rows every test of a suite starts with.
    virtual void Add_Data(EngineFixture&) {}

    Backend Which() const {
        if constexpr (std::is_same_v<Param, Backend>)
            return this->GetParam();
        else
            return std::get<0>(this->GetParam());
    }
    // The case of the table (tuple parameters only).
    const auto& Case() const { return std::get<1>(this->GetParam()); }

    std::unique_ptr<EngineFixture> f;
};

// Test names of a table: "<backend>_<case name>", e.g. "Postgres_both".
template <class Case>
std::string Case_Test_Name(const testing::TestParamInfo<std::tuple<Backend, Case>>& info) {
    return Backend_Text(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
}

}  // namespace kp::test
