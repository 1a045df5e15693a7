#include "discovery/archive_tree.h"

#include <cstring>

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

// FNV-1a, 64 bits, over a path's parts joined by slashes, part by part.
struct path_hash {
    std::uint64_t h = 14695981039346656037u;
    bool any = false;
    void add(std::string_view part) {
        if (any) mix('/');
        any = true;
        for (char c : part) mix(c);
    }
    void mix(char c) { h = (h ^ static_cast<unsigned char>(c)) * 1099511628211u; }
};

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

std::string joined(const std::vector<std::string_view>& parts, std::size_t count) {
    std::string path;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) path += '/';
        path += parts[i];
    }
    return path;
}

archive_tree::archive_tree(const std::vector<std::string_view>& within, bool nothing)
    : within_(within.begin(), within.end()), nothing_(nothing) {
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
    // At most three quarters full, so that a probe ends soon.
    if ((nodes_.size() + 1) * 4 > index_.size() * 3) grow_index();
    auto id = static_cast<std::uint32_t>(nodes_.size());
    node& n = nodes_.emplace_back();
    n.parent = parent;
    n.name_size = static_cast<std::uint32_t>(name.size()) & 0x7FFFFFFFu;
    n.next_sibling = nodes_[parent].first_child;
    nodes_[parent].first_child = id;
    if (named_like_the_files(name)) {
        n.slot = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
        // The names like the files are a few hundred case variants: each
        // is stored once, however many folders hold it.
        auto [at, added] = variants_.try_emplace(std::string(name), names_.size());
        if (added) names_.append(name);
        n.name_at = at->second;
    } else {
        n.name_at = names_.size();
        names_.append(name);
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
        s.first_directory = std::min(s.first_directory, narrowed(order));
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
            s.first_directory = std::min(s.first_directory, narrowed(item.order));
            return false;
        }
        s.first_other = std::min(s.first_other, narrowed(item.order));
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
    if (s.has_entry && s.order > narrowed(item.order)) return false;
    s.directory = false;
    s.has_entry = true;
    s.order = narrowed(item.order);
    s.modified = item.modified;
    s.type = static_cast<std::uint8_t>(item.type);
    // The copy replaced, when it was the last kept (explain's ievads.txt,
    // many times over), takes no room.
    if (s.content_size != 0 && s.content_at + s.content_size == contents_end_) contents_end_ = s.content_at;
    s.content_size = 0;
    extras_.erase(slot_at);
    return true;
}

void archive_tree::keep(const placed& at, std::string_view content, std::uint32_t extra) {
    slot& s = slots_[at.slot];
    if (extra != none) extras_[at.slot] = extra;
    s.content_size = static_cast<std::uint32_t>(content.size());
    // Nothing held points nowhere: the end may be cut back by a copy replaced.
    s.content_at = 0;
    if (content.empty()) return;
    // A content never spans two blocks: one that does not fit where the
    // last block ends starts the next.
    std::size_t capacity = contents_.size() * content_block;
    if (contents_end_ % content_block + content.size() > content_block)
        contents_end_ = (contents_end_ / content_block + 1) * content_block;
    // Left as it comes: the pages of a block are touched only as it fills.
    if (contents_end_ == capacity) contents_.push_back(std::unique_ptr<char[]>(new char[content_block]));
    s.content_at = contents_end_;
    std::memcpy(contents_[contents_end_ / content_block].get() + contents_end_ % content_block, content.data(),
                content.size());
    contents_end_ += content.size();
}

std::string_view archive_tree::content_of(const slot& s) const {
    if (s.content_size == 0) return {};
    return {contents_[s.content_at / content_block].get() + s.content_at % content_block, s.content_size};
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

void archive_tree::note_damage(std::uint32_t n, const std::string& why) {
    if (nodes_[n].damage != none) return;
    nodes_[n].damage = static_cast<std::uint32_t>(damage_.size());
    damage_.push_back(why);
}

void archive_tree::damage(std::uint32_t folder, const std::string& why) { note_damage(folder, why); }

void archive_tree::unplaced(const std::string& damage) {
    if (unplaced_++ == 0) first_unplaced_ = damage;
}

void archive_tree::links_on_the_way(const archive_item& item, bool matters) {
    std::size_t count = parts_.size();
    path_hash h;
    for (std::size_t i = 0; i + 1 < count; ++i) {
        h.add(parts_[i]);
        if (!matters || link_hashes_.count(h.h) == 0 || links_.count(joined(parts_, i + 1)) == 0) continue;
        if (through_links_++ == 0) first_through_link_ = item.path;
        break;
    }
    if (item.type != archive_entry_type::symbolic_link) return;
    h.add(parts_.back());
    link_hashes_.insert(h.h);
    links_.insert(joined(parts_, count));
}

archive_tree::placed archive_tree::place(const archive_item& item) {
    // The reader names a path longer than the limit as damage.
    const std::string& damage = item.damage;
    bool too_long = item.path.size() > archive_path_limit;
    if (!parts_of(item.path, parts_)) {
        // Unpacking refuses a path through "..", or (unzip) drops the
        // leading "../" and writes it into any folder, the one checked
        // too: what it names is no folder's, but a check says it was there,
        // of the whole archive or of a folder in it.
        if (nothing_) return {};
        if (named_like_the_files(last_part(item.path)) && through_dots_++ == 0) first_through_dots_ = item.path;
        if (!damage.empty()) unplaced(damage);
        return {};
    }
    std::size_t count = parts_.size();
    bool matters = false;
    for (std::string_view part : parts_) matters = matters || named_like_the_files(part);
    if (rules_ == rules::tar) links_on_the_way(item, matters);
    agree_ = 0;
    while (agree_ < within_.size() && agree_ < count && parts_[agree_] == within_[agree_]) ++agree_;
    if (!damage.empty()) {
        std::size_t folder_size = count - 1;
        for (std::size_t i = 0; i + 1 < count; ++i) folder_size += parts_[i].size();
        if (folder_size > archive_path_limit + 1) {
            if (within(parts_, count - 1)) unplaced(damage);
        } else {
            note_damage(folder_of(count - 1, nullptr), damage);
        }
        // Unpacking makes nothing of a path a host cannot open.
        if (too_long) return {};
    }
    if (!matters) return {};
    std::uint64_t order = item.order;
    std::uint32_t at = folder_of(count - 1, &order);
    if (at == none || !named_like_the_files(parts_.back())) return {};
    std::uint32_t slot_at = nodes_[child(at, parts_.back())].slot;
    return placed{arrive(slot_at, item), slot_at, at, parts_.back(), true};
}

// The node of the folder of the first end parts: below the last part named
// like the files on the way (or the top), by the parts after it.  With
// order, each such part is gone through as an unpacker makes the
// directories on the way; none when one cannot be.
std::uint32_t archive_tree::folder_of(std::size_t end, const std::uint64_t* order) {
    std::uint32_t anchor = top;
    std::size_t from = 0;
    for (std::size_t i = 0; i < end; ++i) {
        if (!named_like_the_files(parts_[i])) continue;
        std::uint32_t slot_node = child(folder_node(anchor, from, i), parts_[i]);
        if (order != nullptr && !through(slot_node, *order)) return none;
        anchor = slot_node;
        from = i + 1;
    }
    return folder_node(anchor, from, end);
}

std::uint32_t archive_tree::folder_node(std::uint32_t anchor, std::size_t from, std::size_t end) {
    segment_.clear();
    for (std::size_t i = from; i < end; ++i) {
        if (i > from) segment_ += '/';
        segment_ += parts_[i];
    }
    std::uint32_t n = child(anchor, segment_);
    nodes_[n].within = !nothing_ && agree_ == within_.size() && end >= within_.size() ? 1u : 0u;
    return n;
}

archive_tree::walk archive_tree::walked() const {
    walk w;
    w.unplaced_damage = unplaced_;
    w.first_unplaced_damage = first_unplaced_;
    if (nothing_) return w;
    // Below a node (the top, or a directory named like the files): its
    // folders, by the parts after it, and the names like the files in
    // them, each before what is under it.  Ordered as the paths they
    // stand for, part by part (a slash below every byte), they come as a
    // walk takes them: by bytes, a folder before what is under it.
    // A folder stands for its segment, a name for its folder's segment
    // and its own; the byte at i of that path, or -1 past its end.
    auto byte_at = [this](std::uint32_t n, std::size_t i) {
        bool is_name = nodes_[n].slot != none;
        std::string_view segment = name_of(is_name ? nodes_[n].parent : n);
        std::string_view name = is_name ? name_of(n) : std::string_view();
        std::size_t gap = name.empty() || segment.empty() ? 0 : 1;
        char c = 0;
        if (i < segment.size()) c = segment[i];
        else if (name.empty()) return -1;
        else if (i < segment.size() + gap) c = '/';
        else if (i - segment.size() - gap < name.size()) c = name[i - segment.size() - gap];
        else return -1;
        return c == '/' ? 0 : static_cast<unsigned char>(c) + 1;
    };
    auto before = [&](std::uint32_t a, std::uint32_t b) {
        for (std::size_t i = 0;; ++i) {
            int x = byte_at(a, i);
            int y = byte_at(b, i);
            if (x != y) return x < y;
            if (x < 0) return false;
        }
    };
    // The folders below a node and the names with folders below them.
    struct frame {
        std::vector<std::uint32_t> items;
        std::size_t next = 0;
        bool exists = true;
    };
    auto below = [&](std::uint32_t anchor, bool exists) {
        frame f;
        f.exists = exists;
        for (std::uint32_t d = nodes_[anchor].first_child; d != none; d = nodes_[d].next_sibling) {
            f.items.push_back(d);
            for (std::uint32_t c = nodes_[d].first_child; c != none; c = nodes_[c].next_sibling)
                if (nodes_[c].first_child != none) f.items.push_back(c);
        }
        std::sort(f.items.begin(), f.items.end(), before);
        return f;
    };
    std::vector<frame> stack;
    stack.push_back(below(top, true));
    while (!stack.empty()) {
        frame& f = stack.back();
        if (f.next == f.items.size()) {
            stack.pop_back();
            continue;
        }
        std::uint32_t n = f.items[f.next++];
        if (nodes_[n].slot != none) {
            // What is below it exists where it is a directory.
            bool exists = f.exists && is_directory(n);
            stack.push_back(below(n, exists));
            continue;
        }
        if (!nodes_[n].within) continue;
        bool holds = false;
        for (std::uint32_t c = nodes_[n].first_child; c != none && !holds; c = nodes_[c].next_sibling) holds = left(c);
        if (f.exists && (holds || nodes_[n].damage != none)) {
            w.folders.push_back(n);
        } else if (nodes_[n].damage != none && w.unplaced_damage++ == 0) {
            w.first_unplaced_damage = damage_[nodes_[n].damage];
        }
    }
    return w;
}

std::string archive_tree::path_of(std::uint32_t n) const {
    std::vector<std::uint32_t> chain;
    std::size_t size = 0;
    for (; n != top; n = nodes_[n].parent) {
        if (nodes_[n].name_size == 0) continue;
        chain.push_back(n);
        size += std::size_t{nodes_[n].name_size} + 1;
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
        if (is_directory(c)) {
            entries.push_back(named{name_of(c), archive_entry_type::directory, {}});
            continue;
        }
        auto extra = extras_.find(nodes_[c].slot);
        entries.push_back(named{name_of(c), static_cast<archive_entry_type>(s.type), content_of(s),
                                extra == extras_.end() ? none : extra->second, s.modified});
    }
    return entries;
}

std::string_view archive_tree::damage_of(std::uint32_t folder) const {
    if (nodes_[folder].damage == none) return {};
    return damage_[nodes_[folder].damage];
}

}  // namespace gpsum::cli
