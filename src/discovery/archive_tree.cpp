#include "discovery/archive_tree.h"

#include "numfiles/file_names.h"
#include "numfiles/name_lookup.h"

#include <algorithm>

namespace gpsum::cli {

namespace {

// The last part of a stored path, a directory's slash at its end aside.
std::string_view last_part(std::string_view stored) {
    while (!stored.empty() && stored.back() == '/') stored.remove_suffix(1);
    std::size_t slash = stored.rfind('/');
    return slash == std::string_view::npos ? stored : stored.substr(slash + 1);
}

// FNV-1a over the parent's number and the name.
std::uint32_t hash_of(std::uint32_t parent, std::string_view name) {
    std::uint32_t h = 2166136261u;
    for (int i = 0; i < 4; ++i) h = (h ^ ((parent >> (8 * i)) & 0xFF)) * 16777619u;
    for (char c : name) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return h;
}

}  // namespace

bool named_like_the_files(std::string_view name) {
    // No name of the two is longer than this.
    char text[16];
    if (name.size() >= sizeof text) return false;
    std::copy(name.begin(), name.end(), text);
    text[name.size()] = '\0';
    return same_ignoring_ascii_case(text, input_name) || same_ignoring_ascii_case(text, output_name);
}

bool parts_of(std::string_view stored, std::vector<std::string_view>& parts) {
    parts.clear();
    while (!stored.empty()) {
        std::size_t slash = stored.find('/');
        std::string_view part = stored.substr(0, slash);
        stored = slash == std::string_view::npos ? std::string_view() : stored.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        if (part == "..") return false;
        parts.push_back(part);
    }
    return !parts.empty();
}

archive_tree::archive_tree(rules r, const std::vector<std::string_view>& within, bool nothing)
    : rules_(r), within_(within.begin(), within.end()), nothing_(nothing) {
    nodes_.emplace_back();
    index_.assign(64, 0);
}

std::uint32_t archive_tree::find(std::uint32_t parent, std::string_view name) const {
    std::size_t mask = index_.size() - 1;
    for (std::size_t i = hash_of(parent, name) & mask;; i = (i + 1) & mask) {
        std::uint32_t at = index_[i];
        if (at == 0) return none;
        if (nodes_[at - 1].parent == parent && name_of(at - 1) == name) return at - 1;
    }
}

void archive_tree::grow_index() {
    std::vector<std::uint32_t> bigger(index_.size() * 2, 0);
    std::size_t mask = bigger.size() - 1;
    for (std::uint32_t at : index_) {
        if (at == 0) continue;
        std::size_t i = hash_of(nodes_[at - 1].parent, name_of(at - 1)) & mask;
        while (bigger[i] != 0) i = (i + 1) & mask;
        bigger[i] = at;
    }
    index_ = std::move(bigger);
}

std::uint32_t archive_tree::child(std::uint32_t parent, std::string_view name) {
    std::uint32_t found = find(parent, name);
    if (found != none) return found;
    // At most half full, so that a probe ends soon.
    if ((nodes_.size() + 1) * 2 > index_.size()) grow_index();
    auto id = static_cast<std::uint32_t>(nodes_.size());
    node& n = nodes_.emplace_back();
    n.parent = parent;
    n.name_at = names_.size();
    n.name_size = static_cast<std::uint32_t>(name.size());
    n.next_sibling = nodes_[parent].first_child;
    nodes_[parent].first_child = id;
    names_.append(name);
    if (named_like_the_files(name)) {
        n.slot = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    std::size_t mask = index_.size() - 1;
    std::size_t i = hash_of(parent, name) & mask;
    while (index_[i] != 0) i = (i + 1) & mask;
    index_[i] = id + 1;
    return id;
}

bool archive_tree::through(std::uint32_t n, std::uint64_t order) {
    slot& s = slots_[nodes_[n].slot];
    if (rules_ == rules::zip) {
        s.first_directory = std::min(s.first_directory, order);
        return true;
    }
    // GNU tar makes the directories on the way, and cannot where a file is.
    if (s.has_entry) return false;
    s.directory = true;
    s.filled = true;
    return true;
}

bool archive_tree::arrive(std::uint32_t slot_at, const archive_item& item) {
    slot& s = slots_[slot_at];
    bool directory = item.type == archive_entry_type::directory;
    if (rules_ == rules::zip) {
        if (directory) {
            s.first_directory = std::min(s.first_directory, item.order);
            return false;
        }
        s.first_other = std::min(s.first_other, item.order);
    } else if (directory) {
        // A directory takes the place of a file, and leaves a directory as
        // it is.
        if (!s.directory) {
            s.directory = true;
            s.filled = false;
            s.has_entry = false;
        }
        return false;
    } else if (s.directory && s.filled) {
        // A directory that holds something is not removed for a file.
        return false;
    }
    if (s.has_entry && s.order > item.order) return false;
    s.directory = false;
    s.has_entry = true;
    s.order = item.order;
    s.type = static_cast<std::uint8_t>(item.type);
    // The copy replaced, when it was the last kept (explain's ievads.txt,
    // many times over), takes no room.
    if (s.content_size != 0 && s.content_at + s.content_size == contents_.size()) contents_.resize(s.content_at);
    s.content_size = 0;
    s.size = 0;
    s.extra = none;
    return true;
}

void archive_tree::keep(const placed& at, std::string_view content, std::int64_t size, std::uint32_t extra) {
    slot& s = slots_[at.slot];
    s.size = size;
    s.extra = extra;
    // Nothing held points nowhere: the end may be cut back by a copy replaced.
    s.content_at = content.empty() ? 0 : contents_.size();
    s.content_size = static_cast<std::uint32_t>(content.size());
    contents_.append(content);
}

bool archive_tree::is_directory(std::uint32_t n) const {
    if (nodes_[n].slot == none) return true;
    const slot& s = slots_[nodes_[n].slot];
    if (rules_ == rules::zip) return s.first_directory < s.first_other;
    return s.directory;
}

bool archive_tree::left(std::uint32_t n) const { return is_directory(n) || slots_[nodes_[n].slot].has_entry; }

bool archive_tree::within(const std::vector<std::string_view>& parts, std::size_t count) const {
    if (nothing_ || count < within_.size()) return false;
    for (std::size_t i = 0; i < within_.size(); ++i)
        if (parts[i] != within_[i]) return false;
    return true;
}

void archive_tree::unplaced(const std::string& damage) {
    if (unplaced_++ == 0) first_unplaced_ = damage;
}

archive_tree::placed archive_tree::place(const archive_item& item) {
    // The reader names a path longer than the limit as damage.
    const std::string& damage = item.damage;
    bool too_long = item.path.size() > archive_path_limit;
    if (!parts_of(item.path, parts_)) {
        // Unpacking refuses a path through "..": what it names is no
        // folder's, but a check of the whole archive says it was there.
        if (nothing_ || !within_.empty()) return {};
        if (named_like_the_files(last_part(item.path)) && through_dots_++ == 0) first_through_dots_ = item.path;
        if (!damage.empty()) unplaced(damage);
        return {};
    }
    std::size_t count = parts_.size();
    if (!damage.empty()) {
        std::size_t folder_size = count - 1;
        for (std::size_t i = 0; i + 1 < count; ++i) folder_size += parts_[i].size();
        if (folder_size > archive_path_limit + 1) {
            if (within(parts_, count - 1)) unplaced(damage);
        } else {
            std::uint32_t at = top;
            for (std::size_t i = 0; i + 1 < count; ++i) at = child(at, parts_[i]);
            if (nodes_[at].damage == none) {
                nodes_[at].damage = static_cast<std::uint32_t>(damage_.size());
                damage_.push_back(damage);
            }
        }
        // Unpacking makes nothing of a path a host cannot open.
        if (too_long) return {};
    }
    bool matters = false;
    for (std::string_view part : parts_) matters = matters || named_like_the_files(part);
    if (!matters) return {};
    std::uint32_t at = top;
    for (std::size_t i = 0; i + 1 < count; ++i) {
        at = child(at, parts_[i]);
        if (nodes_[at].slot != none && !through(at, item.order)) return {};
    }
    if (!named_like_the_files(parts_.back())) return {};
    std::uint32_t slot_at = nodes_[child(at, parts_.back())].slot;
    return placed{arrive(slot_at, item), slot_at, at, parts_.back()};
}

archive_tree::walk archive_tree::walked() const {
    walk w;
    w.unplaced_damage = unplaced_;
    w.first_unplaced_damage = first_unplaced_;
    if (nothing_) return w;
    std::uint32_t start = top;
    bool there = true;
    for (const std::string& part : within_) {
        start = find(start, part);
        if (start == none) return w;
        there = there && is_directory(start);
    }
    // Depth first, each folder's children in byte order: a walk's order.
    std::vector<std::pair<std::uint32_t, bool>> stack{{start, there}};
    std::vector<std::uint32_t> children;
    while (!stack.empty()) {
        auto [n, exists] = stack.back();
        stack.pop_back();
        children.clear();
        bool holds = false;
        for (std::uint32_t c = nodes_[n].first_child; c != none; c = nodes_[c].next_sibling) {
            children.push_back(c);
            holds = holds || (nodes_[c].slot != none && left(c));
        }
        if (exists && (holds || nodes_[n].damage != none)) {
            w.folders.push_back(n);
        } else if (nodes_[n].damage != none && w.unplaced_damage++ == 0) {
            w.first_unplaced_damage = damage_[nodes_[n].damage];
        }
        std::sort(children.begin(), children.end(),
                  [this](std::uint32_t a, std::uint32_t b) { return name_of(a) > name_of(b); });
        for (std::uint32_t c : children) stack.emplace_back(c, exists && is_directory(c));
    }
    return w;
}

std::string archive_tree::path_of(std::uint32_t n) const {
    std::vector<std::uint32_t> chain;
    std::size_t size = 0;
    for (; n != top; n = nodes_[n].parent) {
        chain.push_back(n);
        size += nodes_[n].name_size + 1;
    }
    std::string path;
    path.reserve(size);
    for (auto i = chain.rbegin(); i != chain.rend(); ++i) {
        if (!path.empty()) path += '/';
        path += name_of(*i);
    }
    return path;
}

std::vector<archive_tree::named> archive_tree::entries_of(std::uint32_t folder) const {
    std::vector<named> entries;
    for (std::uint32_t c = nodes_[folder].first_child; c != none; c = nodes_[c].next_sibling) {
        if (nodes_[c].slot == none || !left(c)) continue;
        const slot& s = slots_[nodes_[c].slot];
        if (is_directory(c)) entries.push_back(named{name_of(c), archive_entry_type::directory, {}});
        else
            entries.push_back(named{name_of(c), static_cast<archive_entry_type>(s.type),
                                    std::string_view(contents_).substr(s.content_at, s.content_size), s.size, s.extra});
    }
    return entries;
}

std::string_view archive_tree::damage_of(std::uint32_t folder) const {
    if (nodes_[folder].damage == none) return {};
    return damage_[nodes_[folder].damage];
}

}  // namespace gpsum::cli
