#include "cli/batch.h"

#include "platform/interrupts.h"

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace gpsum::cli {

namespace {

void emit(const folder_report& r, batch_totals& totals) {
    if (!r.out.empty()) std::fwrite(r.out.data(), 1, r.out.size(), stdout);
    if (!r.err.empty()) {
        // Kept in step with the standard output when both are one terminal.
        std::fflush(stdout);
        std::fwrite(r.err.data(), 1, r.err.size(), stderr);
    }
    ++totals.folders;
    if (r.status != 0) ++totals.failed;
    if (r.status > totals.highest_status) totals.highest_status = r.status;
}

unsigned default_jobs() {
    unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : n;
}

}  // namespace

batch_totals run_batch(folder_list& list, const options& opts, folder_work work) {
    batch_totals totals;
    unsigned jobs = opts.jobs != 0 ? opts.jobs : default_jobs();
    std::string folder;
    if (jobs == 1) {
        while (list.next(folder)) emit(work(folder, opts), totals);
        return totals;
    }

    // Every thread holds the interrupting signals, which the watch takes: on
    // one, no worker takes another folder, the runs under way end, and the
    // signal then takes effect, so that none leaves an emptied izvads.txt.
    std::atomic<int> busy{0};
    interrupt_watch interrupts(busy);

    // Folders numbered in list order; slot i % window holds report i until
    // it is printed.  A folder is handed out only while its slot is free.
    const std::size_t window = std::max<std::size_t>(64, std::size_t{16} * jobs);
    std::vector<std::optional<folder_report>> slots(window);
    auto slot = [&](std::uint64_t index) -> std::optional<folder_report>& {
        return slots[static_cast<std::size_t>(index % window)];
    };
    std::deque<std::pair<std::uint64_t, std::string>> queue;
    std::mutex lock;
    std::condition_variable work_ready;
    std::condition_variable report_ready;
    bool no_more = false;

    std::vector<std::thread> workers;
    for (unsigned w = 0; w < jobs; ++w) {
        workers.emplace_back([&] {
            std::unique_lock<std::mutex> held(lock);
            for (;;) {
                work_ready.wait(held, [&] { return !queue.empty() || no_more; });
                // Counted in before the look at the watch: it waits for us.
                busy.fetch_add(1);
                if (queue.empty() || interrupts.requested()) {
                    busy.fetch_sub(1);
                    return;
                }
                auto [index, name] = std::move(queue.front());
                queue.pop_front();
                held.unlock();
                folder_report r = work(name, opts);
                held.lock();
                slot(index) = std::move(r);
                busy.fetch_sub(1);
                report_ready.notify_one();
            }
        });
    }

    std::uint64_t handed = 0;
    std::uint64_t printed = 0;
    bool list_done = false;
    std::unique_lock<std::mutex> held(lock);
    for (;;) {
        // Print what is ready, in order.
        while (printed < handed && slot(printed).has_value()) {
            folder_report r = std::move(*slot(printed));
            slot(printed).reset();
            ++printed;
            held.unlock();
            emit(r, totals);
            held.lock();
        }
        if (!list_done && handed - printed < window) {
            held.unlock();
            bool got = list.next(folder);
            held.lock();
            if (got) {
                queue.emplace_back(handed++, std::move(folder));
                work_ready.notify_one();
            } else {
                list_done = true;
                no_more = true;
                work_ready.notify_all();
            }
            continue;
        }
        if (list_done && printed == handed) break;
        report_ready.wait(held, [&] { return slot(printed).has_value(); });
    }
    held.unlock();
    for (std::thread& t : workers) t.join();
    return totals;
}

}  // namespace gpsum::cli
