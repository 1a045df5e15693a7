#include "cli/batch.h"

#include "cli/progress.h"
#include "platform/interrupts.h"
#include "platform/process.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace gpsum::cli {

namespace {

// Writes a report; false when a stream did not take it (closed, full, a
// pipe with no reader), and the host's error then goes into the totals.
bool emit(const folder_report& r, batch_totals& totals, progress_line& progress) {
    switch (r.about_archive) {
    case archive_note::none:
        ++totals.folders;
        if (r.unentered) ++totals.unentered;
        ++totals.of_kind[static_cast<int>(r.came_to)];
        break;
    case archive_note::damaged: ++totals.archives_damaged; break;
    case archive_note::passed_over: ++totals.archives_passed; break;
    }
    if (r.status != 0) ++totals.failed;
    else if (r.about_archive == archive_note::none) ++totals.passed[static_cast<int>(r.came_to)];
    if (r.status > totals.highest_status) totals.highest_status = r.status;
    bool written = true;
    progress.before_report(!r.out.empty(), !r.err.empty());
    if (!r.out.empty()) written = std::fwrite(r.out.data(), 1, r.out.size(), stdout) == r.out.size();
    if (written && !r.err.empty()) {
        // Kept in step with the standard output when both are one terminal.
        written = std::fflush(stdout) == 0 && std::fwrite(r.err.data(), 1, r.err.size(), stderr) == r.err.size();
    }
    written = written && !std::ferror(stdout) && !std::ferror(stderr);
    if (!written && totals.report_error == 0) totals.report_error = errno != 0 ? errno : EIO;
    progress.reported(totals.folders, totals.failed);
    return written;
}

// Sends what was printed on its way; false, with the error kept, when the
// stream did not take it (now or at an earlier flush).
bool flush_reports(batch_totals& totals) {
    bool failed = std::fflush(stdout) != 0;
    if (failed && totals.report_error == 0) totals.report_error = errno != 0 ? errno : EIO;
    if (std::ferror(stdout) && totals.report_error == 0) totals.report_error = EIO;
    return !failed && !std::ferror(stdout);
}

// What a worker gives for an entry: its report, or, for a listed path its
// check found to name a regular file, the reports of the folders that
// file stands for (an archive's), made by the same worker in their order.
struct entry_report {
    folder_report report;
    bool names_file = false;
    std::vector<folder_report> of_file;
    // Reports of the file's folders came in, and more are to come: they go
    // out as they come, not once the whole file is read.
    bool partial = false;
};
// Where the reports of a file's folders go as each is made; false when no
// more are wanted (the reports cannot be written, or the batch is ending).
using report_sink = std::function<bool(folder_report&&)>;
using entry_work = std::function<entry_report(const list_entry&, const report_sink&)>;

// Writes what was given for an entry, in the list's order.
bool emit_entry(const entry_report& r, batch_totals& totals, progress_line& progress) {
    if (!r.names_file) return emit(r.report, totals, progress);
    // An archive holds more folders than its one name: the total the line
    // shows is no longer known.
    progress.forget_total();
    for (const folder_report& one : r.of_file)
        if (!emit(one, totals, progress)) return false;
    return true;
}

// The record of a list entry that names no folder.
folder_record entry_record(const folder_list& list, const list_entry& e) {
    folder_record r = new_record(record_kind::list_problem, e.folder.empty() ? list.list_name() : e.folder);
    // A folder the walk could not read is one that could not be entered.
    r.came_to = e.folder.empty() ? outcome_kind::bad_entry : outcome_kind::not_a_folder;
    r.reason = e.problem;
    r.run_status = 1;
    return r;
}

// A run has the folder and one file open at a time; one more is kept for
// the folder listing that looks for a name in another case.  The folder, a
// file, the listing: 3.
constexpr unsigned long files_per_run = 3;
// The standard streams, the list, and room for the C library.  Three
// streams and the list are 4, and 12 spare for what the C library opens of
// its own: 16.
constexpr unsigned long files_reserved = 16;

}  // namespace

unsigned pool_size(unsigned jobs, unsigned long open_file_limit) {
    if (jobs == 0) jobs = processor_count();
    if (open_file_limit == 0) return jobs;
    unsigned long room = open_file_limit > files_reserved ? (open_file_limit - files_reserved) / files_per_run : 0;
    return static_cast<unsigned>(std::clamp<unsigned long>(room, 1, jobs));
}

namespace {

// Many workers: folders numbered in list order; slot i % slots holds
// report i until it is printed.  A folder is handed out only while the
// window has room.  The window is 64 folders on disk a worker, so that a
// folder that takes long holds up the others only after about 64 folders
// each (a few milliseconds of work), and 64 at least for a small pool; it
// bounds the reports held in memory.
//
// The one lock guards the queue and the slots.  Folders go out, and their
// reports come back, in runs: a worker takes the lock twice a run and the
// printer once for all the reports ready, not each of them once a folder.
// A run is one folder for every 2 handed out so far a worker, at most 32:
// at the start (and so for a short list) each goes out alone and every
// worker gets one; from 64 a worker on, two runs of 32 fill a worker's 64
// of the window.  Runs of 8 spent a fifth of a check's time of 100,000
// folders at -j15 in waking threads (futex wake-ups, measured with perf),
// and took 0.22 s where runs of 32 take 0.13 s.
//
// Runs and window are counted in eighths of a folder on disk.  A folder
// held in memory with small files (an archive's) costs far less than the
// calls a folder on disk takes, so it counts from an eighth, for its bytes:
// such folders go out up to 256 a run, and the lock is taken as seldom
// for them as for folders on disk.
constexpr std::size_t longest_run = 32;
constexpr unsigned whole_cost = 8;
std::size_t run_length(std::uint64_t handed, unsigned jobs) {
    return static_cast<std::size_t>(std::clamp<std::uint64_t>(handed / (2 * std::uint64_t{jobs}), 1, longest_run));
}
unsigned cost_of(const list_entry& e) {
    if (!e.held) return whole_cost;
    std::size_t bytes = 0;
    for (const held_file& f : e.held->files) bytes += f.bytes.size();
    return static_cast<unsigned>(std::min<std::size_t>(whole_cost, 1 + bytes / 4096));
}

void run_pool(folder_list& list, unsigned jobs, const interrupt_watch& interrupts, const entry_work& perform,
              batch_totals& totals, progress_line& progress) {
    const std::uint64_t window = whole_cost * std::max<std::uint64_t>(64, std::uint64_t{64} * jobs);
    // Every folder in the window costs an eighth at least, and the last one
    // handed out may take it past its end by less than a whole one.
    const std::size_t slot_count = static_cast<std::size_t>(window + whole_cost);
    std::vector<std::optional<entry_report>> slots(slot_count);
    std::vector<unsigned> costs(slot_count);
    auto slot = [&](std::uint64_t index) -> std::optional<entry_report>& {
        return slots[static_cast<std::size_t>(index % slot_count)];
    };
    // Moved by this thread alone: the cost of what was handed out and not
    // yet printed, and of all handed out.
    std::uint64_t in_window = 0;
    std::uint64_t handed_cost = 0;
    auto printed_one = [&](std::uint64_t index) { in_window -= costs[static_cast<std::size_t>(index % slot_count)]; };
    using job = std::pair<std::uint64_t, list_entry>;
    std::deque<std::vector<job>> queue;
    // Runs of an archive's inputs, made while the archive is still read on
    // this thread: taken before any folder, for the folders wait for them.
    std::deque<early_run> early;
    std::mutex lock;
    std::condition_variable work_ready;
    std::condition_variable report_ready;
    bool no_more = false;
    // Set as the handing out ends: a worker starts no more of its run.
    std::atomic<bool> halted{false};

    // A worker starts only when work waits that no idle worker will take:
    // a batch of a few folders, or an archive of few, starts no more
    // threads than it has folders.  idle is guarded by the lock.
    std::vector<std::thread> workers;
    unsigned idle = 0;
    auto worker = [&] {
        own_descriptor_table();
        std::vector<std::pair<std::uint64_t, entry_report>> done;
        // The run's entries done so far go to their slots; called with the
        // lock held.
        auto give_done = [&] {
            for (auto& [index, r] : done) {
                std::optional<entry_report>& s = slot(index);
                // What came before is there, or printed already: the rest
                // joins it, and the slot is whole.
                if (s && s->partial) {
                    for (folder_report& one : r.of_file) s->of_file.push_back(std::move(one));
                    s->partial = false;
                } else {
                    s = std::move(r);
                }
            }
            done.clear();
        };
        std::unique_lock<std::mutex> held(lock);
        for (;;) {
            ++idle;
            work_ready.wait(held, [&] { return !queue.empty() || !early.empty() || no_more; });
            --idle;
            if (no_more || interrupts.requested()) return;
            if (!early.empty()) {
                early_run e = std::move(early.front());
                early.pop_front();
                held.unlock();
                e.run->of(e.file);
                held.lock();
                continue;
            }
            std::vector<job> run = std::move(queue.front());
            queue.pop_front();
            held.unlock();
            // After a signal, or once nothing more is handed out, the
            // folder under way ends and the rest of the run is never
            // started, as if it had stayed in the queue.
            for (job& j : run) {
                if (interrupts.requested() || halted.load(std::memory_order_relaxed)) break;
                std::uint64_t index = j.first;
                // A file's folders: their reports go to its slot as they
                // are made, 64 at a time, for the printer to take while
                // more come.
                std::vector<folder_report> made;
                report_sink sink = [&, index](folder_report&& one) {
                    made.push_back(std::move(one));
                    if (made.size() < 64) return true;
                    std::lock_guard<std::mutex> guard(lock);
                    // The entries before it in the run go first: the
                    // printer takes these only after them.
                    give_done();
                    std::optional<entry_report>& s = slot(index);
                    if (!s) s.emplace(entry_report{{}, true, {}, true});
                    for (folder_report& r : made) s->of_file.push_back(std::move(r));
                    made.clear();
                    report_ready.notify_one();
                    return !halted.load(std::memory_order_relaxed);
                };
                entry_report r = perform(j.second, sink);
                for (folder_report& one : made) r.of_file.push_back(std::move(one));
                done.emplace_back(index, std::move(r));
            }
            held.lock();
            give_done();
            report_ready.notify_one();
        }
    };
    // Called with the lock held, work just queued.
    auto wake_worker = [&] {
        if (idle < queue.size() + early.size() && workers.size() < jobs) workers.emplace_back(worker);
        else work_ready.notify_one();
    };

    std::uint64_t handed = 0;
    std::uint64_t printed = 0;
    bool list_done = false;
    bool reporting = true;
    std::vector<job> pending;
    // The folders read since the last hand-out go to the workers; called
    // with the lock held.
    auto hand_out = [&] {
        if (pending.empty()) return;
        queue.push_back(std::move(pending));
        pending = {};
        wake_worker();
    };
    // Prints what is ready, in order; called with the lock held, which it
    // lets go while it prints.  A slot still filling gives what it has,
    // marked partial, and keeps its turn.
    std::vector<entry_report> ready;
    auto print_ready = [&](std::unique_lock<std::mutex>& held) {
        while (reporting) {
            for (std::uint64_t at = printed; at < handed && slot(at).has_value(); ++at) {
                if (slot(at)->partial) {
                    if (!slot(at)->of_file.empty()) {
                        ready.push_back(entry_report{{}, true, std::move(slot(at)->of_file), true});
                        slot(at)->of_file.clear();
                    }
                    break;
                }
                ready.push_back(std::move(*slot(at)));
                slot(at).reset();
            }
            if (ready.empty()) return;
            bool keeps_turn = ready.back().partial;
            held.unlock();
            for (const entry_report& r : ready) {
                if (!r.partial) printed_one(printed++);
                reporting = emit_entry(r, totals, progress);
                if (!reporting) break;
            }
            ready.clear();
            held.lock();
            if (keeps_turn) return;
        }
    };
    // While the list keeps us waiting, what was read goes out, the reports
    // go on and a signal is seen.
    std::function<bool()> waiting = [&] {
        std::unique_lock<std::mutex> held(lock);
        hand_out();
        print_ready(held);
        held.unlock();
        reporting = flush_reports(totals) && reporting;
        progress.tick();
        return reporting && !interrupts.requested();
    };
    list.while_waiting([](void* c) { return (*static_cast<std::function<bool()>*>(c))(); }, &waiting);
    std::function<void(early_run &&)> run_early = [&](early_run&& e) {
        std::lock_guard<std::mutex> guard(lock);
        early.push_back(std::move(e));
        wake_worker();
    };
    list.run_early([](void* c, early_run&& e) { (*static_cast<std::function<void(early_run &&)>*>(c))(std::move(e)); },
                   &run_early);
    list_entry entry;
    std::unique_lock<std::mutex> held(lock);
    for (;;) {
        print_ready(held);
        // A report that could not be written, or a signal: nothing more is
        // handed out.
        if (!reporting || interrupts.requested()) break;
        if (!list_done && in_window < window) {
            // A run read without the lock: only this thread moves handed,
            // printed and pending.
            held.unlock();
            std::uint64_t run_cost = 0;
            do {
                if (!list.next(entry)) {
                    list_done = true;
                    break;
                }
                unsigned cost = cost_of(entry);
                costs[static_cast<std::size_t>(handed % slot_count)] = cost;
                run_cost += cost;
                in_window += cost;
                handed_cost += cost;
                pending.emplace_back(handed++, std::move(entry));
            } while (run_cost < whole_cost * run_length(handed_cost / whole_cost, jobs) && in_window < window);
            held.lock();
            hand_out();
            continue;
        }
        if (list_done && printed == handed) break;
        // Woken every 20 ms to look at the watch: a signal is acted on
        // within that, at 50 wake-ups a second while the runs go on.
        report_ready.wait_for(held, std::chrono::milliseconds(20), [&] {
            const std::optional<entry_report>& s = slot(printed);
            return s.has_value() && (!s->partial || !s->of_file.empty());
        });
        progress.tick();
    }
    no_more = true;
    halted.store(true);
    queue.clear();
    work_ready.notify_all();
    held.unlock();
    // The runs under way end; after a signal their reports still go out, in
    // order, without the folders that were never started.
    for (std::thread& t : workers) t.join();
    list.while_waiting(nullptr, nullptr);
    list.run_early(nullptr, nullptr);
    for (; reporting && printed < handed; printed_one(printed++))
        if (slot(printed).has_value()) reporting = emit_entry(*slot(printed), totals, progress);
}

}  // namespace

batch_totals run_batch(folder_list& list, const options& opts, unsigned jobs, const folder_work& work,
                       const report_printer& printer, interrupt_watch& interrupts, const closing_records& closing) {
    batch_totals totals;
    // Erased for good when the batch returns, before any summary line.
    // --status prints nothing, unless the line is asked for.
    bool shown = opts.progress == progress_mode::always ||
                 (opts.progress == progress_mode::when_terminal && !opts.status_only && standard_stream_is_terminal(2));
    // The total is known only when every folder is named on the command
    // line: a list or a walk finds its folders as it goes.
    // An archive named holds more folders than its one name.
    bool total_known = opts.files_from.empty() && !opts.recursive && !list.names_archives();
    progress_line progress(shown, total_known ? std::max<std::uint64_t>(1, opts.folders.size()) : 0,
                           shown && output_shares_progress());
    dos::folder_rules rules = batch_rules(opts.follow_symlinks, opts.replace, &interrupts);
    // The standard input, output and error, and the list: 4.
    dos::file_identity own[4];
    int own_count = 0;
    for (int fd : {0, 1, 2, list.descriptor()})
        if (identify_descriptor(fd, own[own_count])) ++own_count;
    rules.own_files = own;
    rules.own_file_count = own_count;
    // The archives read at once, by the list and by the workers for listed
    // paths, hold their inputs within one bound together.
    auto held = std::make_shared<held_budget>(held_total_limit);
    list.hold_within(held);
    const check_policy policy{opts.strict, opts.ignore_missing};
    auto checked = [&](const list_entry& e) {
        folder_record record = work(e, rules);
        apply_policy(record, policy);
        return record;
    };
    entry_work perform = [&](const list_entry& e, const report_sink& sink) {
        entry_report r;
        if (!e.problem.empty()) {
            r.report = printer.print(entry_record(list, e));
            return r;
        }
        folder_record record = checked(e);
        if (!record.names_file) {
            r.report = printer.print(record);
            return r;
        }
        // After a signal no archive is read: its folders were never started.
        r.names_file = true;
        file_folders folders;
        folders.hold_within(held);
        folders.while_reading([](void* c) { return !static_cast<const interrupt_watch*>(c)->requested(); },
                              &interrupts);
        list_entry one;
        if (!folders.start(e.folder, look_at(e.folder))) return r;
        while (!interrupts.requested() && folders.next(one))
            if (!sink(printer.print(one.problem.empty() ? checked(one) : entry_record(list, one)))) break;
        return r;
    };
    // While an archive is read the line goes on and a signal ends the pass;
    // nothing is printed, for the archive's own turn is under way.
    struct reading {
        const interrupt_watch& interrupts;
        progress_line& progress;
    } read_state{interrupts, progress};
    list.while_reading_archives(
        [](void* c) {
            auto* r = static_cast<reading*>(c);
            r->progress.tick();
            return !r->interrupts.requested();
        },
        &read_state);
    // No more workers than folders when all of them are known.
    if (total_known) jobs = static_cast<unsigned>(std::clamp<std::size_t>(opts.folders.size(), 1, jobs));
    // Where no thread can start, one job whatever was asked: the reports
    // come in the same order either way.
    if (std::min(jobs, worker_limit) <= 1) {
        // While the list keeps us waiting, what was printed goes out and a
        // signal is seen.
        struct waiting {
            const interrupt_watch& interrupts;
            batch_totals& totals;
            progress_line& progress;
        } state{interrupts, totals, progress};
        list.while_waiting(
            [](void* c) {
                auto* w = static_cast<waiting*>(c);
                w->progress.tick();
                return flush_reports(w->totals) && !w->interrupts.requested();
            },
            &state);
        // A file's folders are written as each is made.
        bool reporting = true;
        report_sink sink = [&](folder_report&& one) {
            progress.forget_total();
            reporting = reporting && emit(one, totals, progress);
            return reporting;
        };
        list_entry entry;
        while (reporting && !interrupts.requested() && list.next(entry) && !interrupts.requested())
            if (!emit_entry(perform(entry, sink), totals, progress)) break;
        list.while_waiting(nullptr, nullptr);
    } else {
        run_pool(list, jobs, interrupts, perform, totals, progress);
    }
    list.while_reading_archives(nullptr, nullptr);
    list.hold_within(nullptr);
    if (closing && totals.report_error == 0 && !interrupts.requested())
        for (const folder_record& r : closing())
            if (!emit(printer.print(r), totals, progress)) break;
    // Out before a signal that came takes effect, as the watch ends.
    flush_reports(totals);
    return totals;
}

}  // namespace gpsum::cli
