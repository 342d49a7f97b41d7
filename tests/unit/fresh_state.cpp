// Every unit test starts with the subsystems as they are at program start, whatever the tests
// before it left in their state records.
#include <gtest/gtest.h>

#include "chart/chartview.h"
#include "core/control.h"
#include "core/panel.h"
#include "features/ais/watch.h"
#include "features/alarms/ringing.h"
#include "features/follow/follow.h"
#include "features/steering/output.h"
#include "gps/reader.h"
#include "route/route.h"
#include "settings/settings.h"
#include "top/additions.h"
#include "top/navigator.h"
#include "track/catalogue.h"

namespace {

class FreshState : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        // No addition installed, and each one's own state as at program start.
        top::removeAdditions();
        for (const features::Addition& addition :
             {ais::watchAddition(), alarms::alarmAddition(), follow::chartFollowing(nullptr), route::steeringOutput()})
            addition.reset();
        core::resetState();
        core::resetPanel();
        top::resetTopState();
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
