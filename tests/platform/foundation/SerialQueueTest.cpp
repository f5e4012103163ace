/*
 * Checks SerialQueue's promises: posted work runs in post order on one thread of its own,
 * isCurrent is true only on that thread, destroying the queue first finishes the work already
 * queued, and work may release the last owner of its own queue.
 */
#include "platform/foundation/SerialQueue.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <set>
#include <thread>
#include <vector>

namespace corvane::foundation {
namespace {

TEST(SerialQueue, runsWorkInTheOrderPostedOnOneThreadOfItsOwn) {
  SerialQueue queue;
  std::vector<int> order;
  std::set<std::thread::id> threads;
  // Set on the queue's thread and read only after waitUntilIdle returns.
  bool current = false;
  for (int i = 0; i < 50; ++i) {
    queue.post([&, i] {
      order.push_back(i);
      threads.insert(std::this_thread::get_id());
      current = queue.isCurrent();
    });
  }
  queue.waitUntilIdle();
  ASSERT_EQ(order.size(), 50u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
  ASSERT_EQ(threads.size(), 1u);
  EXPECT_NE(*threads.begin(), std::this_thread::get_id());
  EXPECT_TRUE(current);
  EXPECT_FALSE(queue.isCurrent());
}

TEST(SerialQueue, finishesWhatIsQueuedBeforeItGoesAway) {
  std::vector<int> ran;
  {
    SerialQueue queue;
    // The queue's destructor at the end of this block must run all three tasks before ran is
    // checked.
    for (int i = 0; i < 3; ++i) queue.post([&ran, i] { ran.push_back(i); });
  }
  EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
}

TEST(SerialQueue, mayBeDestroyedByItsOwnWork) {
  auto queue = std::make_shared<SerialQueue>();
  std::promise<void> done;
  auto* raw = queue.get();
  std::weak_ptr<SerialQueue> watcher = queue;
  // The queue is moved into the task's capture, so raw is the only way left to post. Once the task
  // holds the only owner, resetting it destroys the queue from its own thread.
  raw->post([owner = std::move(queue), &done]() mutable {
    owner.reset();  // the last owner lets go here
    done.set_value();
  });
  // Waits on the promise rather than on the queue, which may no longer exist.
  done.get_future().wait();
  EXPECT_TRUE(watcher.expired());
}

}  // namespace
}  // namespace corvane::foundation
