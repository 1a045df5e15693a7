// The folders of an archive as unpacking it would leave them, built from
// its entries' headers one at a time: the folders that hold an entry named
// like the two files, and for each such name in a folder the one thing an
// unpacker leaves there.  A folder is a node below the last directory
// named like the files on its way (or the top), by the parts after it:
// the directories in between are no nodes, so that time and memory go
// with the bytes of those paths, not with their parts.
#pragma once

#include "platform/archive_reader.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace gpsum::cli {

bool named_like_the_files(std::string_view name);

// The parts of a stored path, as unpacking makes them: empty parts and "."
// dropped, a leading slash too.  false for a path that leaves the top.
bool parts_of(std::string_view stored, std::vector<std::string_view>& parts);
// The first count parts joined by slashes again.
std::string joined(const std::vector<std::string_view>& parts, std::size_t count);

class archive_tree {
public:
    // What is left when a directory and another entry share a path: GNU
    // tar makes a directory over a file and a file over an empty
    // directory, in the order of the entries; unzip keeps whichever came
    // first.  Of two entries that are no directory, both keep the last.
    enum class rules { tar, zip };
    // Only the folders at within (a path of parts) and below it are given;
    // with nothing set, none (the path named went through "..").
    archive_tree(const std::vector<std::string_view>& within, bool nothing);
    // The rules of the format the reader found, known with the first
    // header: set before each entry is placed (they do not change after).
    void use_rules(rules r) { rules_ = r; }

    // The entry whose header is at hand, in the tree.  named when it is an
    // entry named like the files that an unpacker makes: folder is then the
    // node of its folder and name its own.  kept when it is also what is
    // left there (a regular file to be read, say): what the caller keeps of
    // it goes to keep.
    struct placed {
        bool kept = false;
        std::uint32_t slot = 0;
        std::uint32_t folder = 0;
        std::string_view name;
        bool named = false;
    };
    placed place(const archive_item& item);
    // What the caller holds of the entry: its bytes (all or the first, no
    // more than content_block), and extra, a number of its own for anything
    // more (none when there is nothing).
    static constexpr std::size_t content_block = 1 << 20;
    void keep(const placed& at, std::string_view content, std::uint32_t extra);
    // An entry of the folder could not be read (a checksum, say): the
    // folder fails for it, whether or not a run takes that entry.
    void damage(std::uint32_t folder, const std::string& why);

    // The folders to give, in the order a walk takes them: by bytes, a
    // folder before what is under it.  A folder is one that holds an entry
    // of either name (a directory too) or an entry whose header is
    // damaged.  Damaged entries whose folder is none a walk finds are
    // counted for a record of the archive itself, with the first one's
    // damage.
    struct walk {
        std::vector<std::uint32_t> folders;
        std::uint64_t unplaced_damage = 0;
        std::string first_unplaced_damage;
    };
    walk walked() const;

    std::string path_of(std::uint32_t node) const;
    // The entries of a folder named like the files, with what is left of
    // each: a directory, or the entry held and what was kept of it.
    struct named {
        std::string_view name;
        archive_entry_type type;
        std::string_view content;
        std::uint32_t extra = none;
        std::int64_t modified = archive_item::modified_unknown;
    };
    std::vector<named> entries_of(std::uint32_t folder) const;
    // Why a header of an entry in the folder cannot be trusted, or empty.
    std::string_view damage_of(std::uint32_t folder) const;

    // Entries named like the files whose paths go through "..": their
    // count and the first one's path.
    std::uint64_t through_dots() const { return through_dots_; }
    const std::string& first_through_dots() const { return first_through_dots_; }

    // Entries named like the files stored below an earlier symbolic link
    // (tar): GNU tar writes them where the link points, which may be any
    // folder.  Their count and the first one's path.
    std::uint64_t through_links() const { return through_links_; }
    const std::string& first_through_link() const { return first_through_link_; }

    static constexpr std::uint32_t top = 0;
    static constexpr std::uint32_t none = UINT32_MAX;

private:
    // Orders are kept in 32 bits: those past never - 1 count as equal to
    // it, which no archive a check can hold reaches (each entry named like
    // the files takes a slot of 40 bytes here).
    static constexpr std::uint32_t never = UINT32_MAX;
    static std::uint32_t narrowed(std::uint64_t order) {
        return order < never ? static_cast<std::uint32_t>(order) : never - 1;
    }
    // A folder, by the parts after the node above it (none for that node
    // itself as a folder), or a name like the files in a folder.
    struct node {
        std::size_t name_at = 0;
        std::uint32_t parent = none;
        std::uint32_t name_size : 31 = 0;  // no name is longer than a path
        std::uint32_t within : 1 = 0;      // a folder at within or below it
        std::uint32_t first_child = none;
        std::uint32_t next_sibling = none;
        std::uint32_t slot = none;    // in slots_, when named like the files
        std::uint32_t damage = none;  // in damage_
    };
    // A name named like the files: what its entries made of it.
    struct slot {
        std::uint32_t order = 0;                // of the entry held
        std::uint32_t first_directory = never;  // zip: the first entry that makes it one
        std::uint32_t first_other = never;      // zip: the first that is no directory
        std::uint32_t content_size = 0;
        std::int64_t modified = archive_item::modified_unknown;  // of the entry held
        std::size_t content_at = 0;                              // in contents_
        std::uint8_t type = 0;                                   // of the entry held, an archive_entry_type
        bool has_entry = false;                                  // a non-directory is held
        bool directory = false;                                  // tar: it is a directory now
        bool filled = false;                                     // tar: something was made in it
    };
    // Two of them for every folder: their size is the memory of a large
    // archive's check.
    static_assert(sizeof(slot) <= 40);

    std::string_view name_of(std::uint32_t n) const {
        return std::string_view(names_).substr(nodes_[n].name_at, nodes_[n].name_size);
    }
    std::uint32_t find(std::uint32_t parent, std::string_view name) const;
    std::uint32_t child(std::uint32_t parent, std::string_view name);
    void grow_index();
    // Through a directory named like the files on the way below it; false
    // when the entry cannot be made there.
    bool through(std::uint32_t n, std::uint64_t order);
    bool arrive(std::uint32_t slot, const archive_item& item);
    bool is_directory(std::uint32_t n) const;
    bool left(std::uint32_t n) const;
    bool within(const std::vector<std::string_view>& parts, std::size_t count) const;
    void note_damage(std::uint32_t n, const std::string& why);
    std::uint32_t folder_of(std::size_t end, const std::uint64_t* order);
    std::uint32_t folder_node(std::uint32_t anchor, std::size_t from, std::size_t end);
    void links_on_the_way(const archive_item& item, bool matters);
    void unplaced(const std::string& damage);

    rules rules_ = rules::tar;
    std::vector<std::string> within_;
    bool nothing_;
    // Deques, which grow without a copy of all they hold.
    std::deque<node> nodes_;
    std::string names_;
    std::unordered_map<std::string, std::size_t> variants_;  // in names_
    std::vector<std::uint32_t> index_;                       // node + 1 by hash, 0 for none
    std::deque<slot> slots_;
    // What the caller kept of every entry held, one after the other in
    // blocks that never move, so that what is kept stays where it is and
    // no block is copied as more come.
    std::vector<std::unique_ptr<char[]>> contents_;
    std::size_t contents_end_ = 0;
    std::string_view content_of(const slot& s) const;
    // The caller's extra numbers, by slot: few have one.
    std::unordered_map<std::uint32_t, std::uint32_t> extras_;
    std::vector<std::string> damage_;
    std::vector<std::string_view> parts_;
    std::size_t agree_ = 0;  // the leading parts of the entry at hand that within has
    std::string segment_;
    std::uint64_t through_dots_ = 0;
    std::string first_through_dots_;
    // The paths of the symbolic links so far, and their hashes, so that
    // the folders on an entry's way are looked up in one pass over it.
    std::unordered_set<std::string> links_;
    std::unordered_set<std::uint64_t> link_hashes_;
    std::uint64_t through_links_ = 0;
    std::string first_through_link_;
    // Damaged entries whose folder cannot be named: a path too long, or
    // through "..".
    std::uint64_t unplaced_ = 0;
    std::string first_unplaced_;
};

}  // namespace gpsum::cli
