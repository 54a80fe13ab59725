/*
 * Exercises the background worker that runs a conversion routine on replay records, one job at a
 * time. The fixture creates the worker before each test and destroys it afterwards. A test posts a
 * record, waits for the job, then looks at the record or at the worker's flags.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "src/system/save/data_convert.h"
#include "src/system/save/ext_save.h"

namespace gumo::save {
namespace {

// Gives up after 2000 sleeps of at least 1 ms and reports nothing, so callers have to check IsDone
// themselves.
void WaitDone(DataConvert* worker) {
    for (int i = 0; i < 2000 && !worker->IsDone(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

class DataConvertTest : public ::testing::Test {
protected:
    void SetUp() override { CreateDataConvert(); }
    void TearDown() override {
        DestroyDataConvert();
        // The routine is kept apart from the worker and would carry over into the next test.
        SetReplayByteOrderRoutine(nullptr);
    }
};

TEST_F(DataConvertTest, IdleWorkerRunsFromCreateToDestroy) {
    DataConvert* worker = GetDataConvert();
    ASSERT_NE(worker, nullptr);
    EXPECT_TRUE(worker->IsRunning());
    EXPECT_TRUE(worker->IsDone());
    // TearDown destroys once more, so a call with no worker left has to do nothing.
    DestroyDataConvert();
    EXPECT_EQ(GetDataConvert(), nullptr);
}

TEST_F(DataConvertTest, PostedJobRunsTheInstalledRoutineOnTheRecord) {
    struct Case {
        bool routine;
        uint8_t direction;
        uint8_t expectFirst;
    };
    // With the routine the first byte becomes 0x10 plus the direction; without one the job still
    // completes and the zeroed record stays 0x00.
    for (const Case& c : {Case{true, 0, 0x10}, Case{true, 1, 0x11}, Case{false, 1, 0x00}}) {
        if (c.routine) {
            SetReplayByteOrderRoutine([](uint8_t* record, uint8_t direction) { record[0] = 0x10 + direction; });
        } else {
            SetReplayByteOrderRoutine(nullptr);
        }
        std::vector<uint8_t> record(kReplayRecordSize, 0);
        DataConvert* worker = GetDataConvert();
        ASSERT_TRUE(worker->PostConvert(record.data(), c.direction));
        WaitDone(worker);
        worker->WaitIdle();
        EXPECT_TRUE(worker->IsDone());
        EXPECT_EQ(record[0], c.expectFirst) << "routine " << c.routine << " direction " << int(c.direction);
        EXPECT_TRUE(worker->IsRunning()) << "the worker keeps waiting for the next job";
    }
}

TEST_F(DataConvertTest, RefusesANullRecordAndASecondJobWhileOneIsPending) {
    std::atomic<bool> release{false};
    SetReplayByteOrderRoutine([&](uint8_t*, uint8_t) {
        while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    DataConvert* worker = GetDataConvert();
    std::vector<uint8_t> a(kReplayRecordSize), b(kReplayRecordSize);
    EXPECT_FALSE(worker->PostConvert(nullptr, 0));
    ASSERT_TRUE(worker->PostConvert(a.data(), 0));
    // The routine cannot return before release is set, so the job is certain to be pending here
    // and at the next post.
    EXPECT_FALSE(worker->IsDone());
    EXPECT_FALSE(worker->PostConvert(b.data(), 0));
    release = true;
    WaitDone(worker);
    worker->WaitIdle();
    EXPECT_TRUE(worker->PostConvert(b.data(), 0));
    WaitDone(worker);
    EXPECT_TRUE(worker->IsDone());
}

}  // namespace
}  // namespace gumo::save
