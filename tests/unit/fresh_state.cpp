// Every unit test starts with the subsystems as they are at program start, whatever the tests
// before it left in their state records.
#include <gtest/gtest.h>

#include "chart/chartview.h"
#include "core/control.h"
#include "features/ais/targets.h"
#include "gps/reader.h"
#include "route/route.h"
#include "settings/settings.h"
#include "top/mainloop.h"
#include "track/catalogue.h"

namespace {

class FreshState : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        ais::resetState();
        core::resetState();
        core::resetTopState();
        gps::resetState();
        chart::resetState();
        route::resetState();
        track::resetState();
        settings::resetState();
    }
};

const bool installed = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshState);
    return true;
}();

}  // namespace
