// Removing one owner's entries of a folder: what is named or was recorded
// (and is unchanged) goes, folders left empty with it; everything else
// stays, links are removed as themselves and never followed, also when a
// folder (or the folder itself) is swapped between the look and the open,
// and a bind mount inside is never entered. What a removal killed midway
// left aside goes back under its name.
#include "filesafety/OwnedRemoval.h"
#include "filesafety/ProcessOwner.h"

#include "GoneOwnerSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <sched.h>
#include <set>
#include <string>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using filesafety::OwnedEntries;
using filesafety::RemovalResult;

class Tree : public ::testing::Test
{
public:
    void SetUp() override
    {
        char name[] = "/tmp/ownedremoval-XXXXXX";
        base = ::mkdtemp(name) ? name : "";
        ASSERT_FALSE(base.empty());
        folder = base + "/proj";
        outside = base + "/outside";
        ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
        ASSERT_EQ(::mkdir(outside.c_str(), 0755), 0);
    }
    void TearDown() override { std::system(("rm -rf '" + base + "'").c_str()); }

    // `path` relative to the project folder (or absolute) with `text`,
    // its folders made.
    void write(const std::string& path, const std::string& text = "x")
    {
        const std::string full = path[0] == '/' ? path : folder + '/' + path;
        for (std::size_t slash = full.find('/', base.size() + 1); slash != std::string::npos;
             slash = full.find('/', slash + 1))
            ::mkdir(full.substr(0, slash).c_str(), 0755);
        const int fd = ::open(full.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0) << full;
        ASSERT_EQ(::write(fd, text.data(), text.size()), ssize_t(text.size()));
        ::close(fd);
    }
    void folderAt(const std::string& path) { ASSERT_EQ(::mkdir((folder + '/' + path).c_str(), 0755), 0) << path; }
    void link(const std::string& target, const std::string& path)
    {
        ASSERT_EQ(::symlink(target.c_str(), (folder + '/' + path).c_str()), 0) << path;
    }
    bool exists(const std::string& path) const
    {
        struct stat status;
        return ::lstat((path[0] == '/' ? path : folder + '/' + path).c_str(), &status) == 0;
    }
    // Records `path` as made, as it is now.
    void made(OwnedEntries& owned, const std::string& path)
    {
        filesafety::EntryIdentity identity;
        ASSERT_TRUE(filesafety::identityAt(folder + '/' + path, &identity)) << path;
        owned.made[path] = identity;
    }

    static std::set<std::string> asSet(const std::vector<std::string>& list) { return {list.begin(), list.end()}; }

    std::string base, folder, outside;
};

TEST_F(Tree, WhatIsNamedOrMadeGoesTheRestStays)
{
    write("p.zkprj");
    write("src/top.v");
    write("notes.txt", "thesis");
    write("notes/idea.txt", "idea");
    write("Backup/top.v");
    write("Backup/mine.txt", "mine");
    write("out/r.txt", "report");
    write("out2/x");
    folderAt("empty");
    folderAt("madeEmpty");
    OwnedEntries owned;
    owned.named = {"p.zkprj", "src/top.v", "src/gone.v"};
    owned.last = "p.zkprj";
    for (const char* path : {"Backup", "Backup/top.v", "out", "out/r.txt", "out2", "out2/x", "madeEmpty"})
        made(owned, path);
    write("out/r.txt", "report with a remark"); // changed since it was made

    const std::set<std::string> removed{"src/top.v", "src/", "Backup/top.v", "madeEmpty/", "out2/x", "out2/",
                                        "p.zkprj"};
    // A folder where nothing goes is told as a whole.
    const std::set<std::string> kept{"Backup/mine.txt", "empty/", "notes/", "notes.txt", "out/"};
    const RemovalResult plan = filesafety::removeOwned(folder, owned, true, true);
    EXPECT_EQ(asSet(plan.removed), removed);
    EXPECT_EQ(asSet(plan.kept), kept);
    EXPECT_FALSE(plan.folderRemoved);
    for (const char* path : {"p.zkprj", "src/top.v", "out2/x", "madeEmpty"})
        EXPECT_TRUE(exists(path)) << "a look removed " << path;

    const RemovalResult done = filesafety::removeOwned(folder, owned, true, false);
    EXPECT_EQ(done.error, 0);
    EXPECT_TRUE(done.failed.empty());
    EXPECT_EQ(asSet(done.removed), removed);
    EXPECT_EQ(asSet(done.kept), kept);
    // The project file goes last, once everything else went.
    EXPECT_EQ(done.removed.back(), "p.zkprj");
    for (const std::string& path : removed)
        EXPECT_FALSE(exists(path.back() == '/' ? path.substr(0, path.size() - 1) : path)) << path;
    for (const std::string& path : kept)
        EXPECT_TRUE(exists(path.back() == '/' ? path.substr(0, path.size() - 1) : path)) << path;
    EXPECT_TRUE(exists("out/r.txt"));
    EXPECT_FALSE(done.folderRemoved);
}

TEST_F(Tree, TheFolderGoesOnlyEmptiedAndAllowed)
{
    for (const bool mayGo : {false, true}) {
        write("p.zkprj");
        write("src/a.v");
        OwnedEntries owned;
        owned.named = {"p.zkprj", "src/a.v"};
        owned.last = "p.zkprj";
        const RemovalResult done = filesafety::removeOwned(folder, owned, mayGo, false);
        EXPECT_EQ(done.folderRemoved, mayGo);
        EXPECT_EQ(exists(folder), !mayGo);
        EXPECT_TRUE(done.kept.empty());
        if (!mayGo)
            ::rmdir(folder.c_str());
        ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    }
    // Another owner's entry stays, whatever names it; the folder with it.
    write("p.zkprj");
    write("shared.v");
    OwnedEntries owned;
    owned.named = {"p.zkprj", "shared.v"};
    owned.kept = {"shared.v"};
    const RemovalResult done = filesafety::removeOwned(folder, owned, true, false);
    EXPECT_EQ(done.kept, std::vector<std::string>{"shared.v"});
    EXPECT_FALSE(done.folderRemoved);
    EXPECT_TRUE(exists("shared.v"));
}

TEST_F(Tree, LinksGoAsThemselvesAndAreNeverFollowed)
{
    write(outside + "/a.v", "outside a");
    write(outside + "/x.v", "outside x");
    write(outside + "/f", "outside f");
    ASSERT_EQ(::mkdir((outside + "/sub").c_str(), 0755), 0);
    write(outside + "/sub/f", "outside sub f");
    folderAt("src");
    link(outside + "/a.v", "src/link.v");         // a listed source that is a link
    link(outside, "lib");                         // a folder link a listed path runs through
    link(outside + "/f", "tool-link");            // a link a tool made
    write("sub/f");
    OwnedEntries owned;
    owned.named = {"src/link.v", "lib/x.v", "sub/f"};
    made(owned, "tool-link");
    // Planned with "sub" a folder; then "sub" becomes a link to outside.
    const RemovalResult plan = filesafety::removeOwned(folder, owned, false, true);
    EXPECT_EQ(asSet(plan.removed), (std::set<std::string>{"src/link.v", "src/", "sub/f", "sub/", "tool-link"}));
    ASSERT_EQ(::rename((folder + "/sub").c_str(), (base + "/moved-sub").c_str()), 0);
    link(outside + "/sub", "sub");

    const RemovalResult done = filesafety::removeOwned(folder, owned, false, false);
    EXPECT_EQ(asSet(done.removed), (std::set<std::string>{"src/link.v", "src/", "tool-link"}));
    EXPECT_EQ(asSet(done.kept), (std::set<std::string>{"lib", "sub"}));
    for (const std::string& path : {outside + "/a.v", outside + "/x.v", outside + "/f", outside + "/sub/f"})
        EXPECT_TRUE(exists(path)) << path;
    EXPECT_TRUE(exists("lib"));
    EXPECT_TRUE(exists("sub"));
}

// What the walk's seam does once it reached `path`.
std::string seamPath;
std::function<void()> seamAction;
void runSeam(const std::string& path)
{
    if (path == seamPath && seamAction) {
        const auto action = std::move(seamAction);
        seamAction = nullptr;
        action();
    }
}

TEST_F(Tree, AFolderSwappedDuringTheWalkIsNotEntered)
{
    struct Case {
        const char* name;
        std::function<void(Tree&)> swap;
        const char* stays; // the file the swapped-in folder holds
    };
    const Case cases[] = {
        // The folder moved out and a link to it put in its place: the same
        // folder, reached through a link.
        {"a link to the folder moved out",
         [](Tree& t) {
             ASSERT_EQ(::rename((t.folder + "/sub").c_str(), (t.base + "/moved-sub").c_str()), 0);
             t.link(t.base + "/moved-sub", "sub");
         },
         "moved-sub/f"},
        // Another folder at its name, holding a file of that name.
        {"another folder",
         [](Tree& t) {
             ASSERT_EQ(::rename((t.folder + "/sub").c_str(), (t.base + "/moved-sub").c_str()), 0);
             t.write("sub/f", "someone else's");
         },
         "proj/sub/f"},
    };
    filesafety::setWalkSeam(runSeam);
    for (const Case& c : cases) {
        write("sub/f");
        write("top.v");
        OwnedEntries owned;
        owned.named = {"sub/f", "top.v"};
        seamPath = "sub";
        seamAction = [this, &c] { c.swap(*this); };
        const RemovalResult done = filesafety::removeOwned(folder, owned, false, false);
        EXPECT_FALSE(seamAction) << c.name << ": the walk never reached the folder";
        EXPECT_TRUE(exists(base + '/' + c.stays)) << c.name;
        EXPECT_EQ(done.removed, std::vector<std::string>{"top.v"}) << c.name;
        ASSERT_EQ(done.failed.size(), 1u) << c.name;
        EXPECT_EQ(done.failed[0].first, "sub/") << c.name;
        std::system(("rm -rf '" + folder + "/sub' '" + base + "/moved-sub'").c_str());
    }
    filesafety::setWalkSeam(nullptr);
}

// An editor saves (a new file renamed over the name) after the removal
// checked the entry and before it removes it: the save stays, whether the
// entry was named, made or the one removed last, and nothing is left aside.
TEST_F(Tree, ASaveRenamedOverAnEntryAfterItsCheckStays)
{
    filesafety::setRemoveSeam(runSeam);
    for (const char* path : {"src/top.v", "out/r.txt", "p.zkprj"}) {
        for (const char* entry : {"p.zkprj", "src/top.v", "out/r.txt", "src/other.v"})
            write(entry);
        OwnedEntries owned;
        owned.named = {"p.zkprj", "src/top.v", "src/other.v"};
        owned.last = "p.zkprj";
        made(owned, "out/r.txt");
        seamPath = path;
        seamAction = [this, path] {
            write(std::string(path) + ".new", "saved meanwhile");
            ASSERT_EQ(::rename((folder + '/' + path + ".new").c_str(), (folder + '/' + path).c_str()), 0);
        };
        const RemovalResult done = filesafety::removeOwned(folder, owned, true, false);
        EXPECT_FALSE(seamAction) << path << ": the removal never reached it";
        EXPECT_EQ(done.error, 0) << path;
        EXPECT_TRUE(done.failed.empty()) << path;
        EXPECT_EQ(std::count(done.removed.begin(), done.removed.end(), path), 0) << path;
        // Told as kept, itself or (nothing else of it gone) its folder.
        const std::string told = std::string(path) == "out/r.txt" ? "out/" : path;
        EXPECT_EQ(std::count(done.kept.begin(), done.kept.end(), told), 1) << path;
        EXPECT_FALSE(exists("src/other.v")) << path;
        EXPECT_FALSE(done.folderRemoved) << path;
        const int fd = ::open((folder + '/' + path).c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0) << path;
        char text[32] = {};
        EXPECT_EQ(::read(fd, text, sizeof text - 1), 15) << path;
        ::close(fd);
        EXPECT_STREQ(text, "saved meanwhile") << path;
        const std::string listing = "find '" + folder + "' -name '.terrant-removing-*' | grep -q .";
        EXPECT_NE(std::system(listing.c_str()), 0) << path << ": an entry was left aside";
        std::system(("rm -rf '" + folder + "' && mkdir '" + folder + "'").c_str());
    }
    filesafety::setRemoveSeam(nullptr);
}

TEST_F(Tree, TheFolderItselfIsTheOneLookedAt)
{
    write("p.zkprj");
    OwnedEntries owned;
    owned.named = {"p.zkprj"};
    owned.last = "p.zkprj";
    const RemovalResult plan = filesafety::removeOwned(folder, owned, true, true);
    ASSERT_EQ(plan.error, 0);
    ASSERT_TRUE(plan.folderRemoved);

    // Moved away, a link to it in its place: not followed, with or without
    // the identity looked at.
    ASSERT_EQ(::rename(folder.c_str(), (base + "/moved").c_str()), 0);
    ASSERT_EQ(::symlink((base + "/moved").c_str(), folder.c_str()), 0);
    for (const filesafety::EntryIdentity* expected : {&plan.folder, (const filesafety::EntryIdentity*)nullptr}) {
        const RemovalResult done = filesafety::removeOwned(folder, owned, true, false, expected);
        EXPECT_NE(done.error, 0);
        EXPECT_TRUE(done.removed.empty());
    }
    EXPECT_TRUE(exists(base + "/moved/p.zkprj"));

    // Another folder at its name: refused as not the one looked at.
    ASSERT_EQ(::unlink(folder.c_str()), 0);
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    write("p.zkprj", "someone else's");
    const RemovalResult done = filesafety::removeOwned(folder, owned, true, false, &plan.folder);
    EXPECT_EQ(done.error, ESTALE);
    EXPECT_TRUE(exists("p.zkprj"));
    // As looked at, it goes.
    EXPECT_TRUE(filesafety::removeOwned(base + "/moved", owned, true, false, &plan.folder).folderRemoved);
}

// A folder inside bound from elsewhere (same device, another mount) is not
// entered. In a mount namespace of its own: skipped where the system
// refuses one.
TEST_F(Tree, ABindMountInsideIsNotEntered)
{
    write(outside + "/f", "outside f");
    write(outside + "/keep", "outside");
    folderAt("sub");
    write("top.v");
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const auto put = [](const char* file, const std::string& text) {
            const int fd = ::open(file, O_WRONLY | O_CLOEXEC);
            const bool ok = fd >= 0 && ::write(fd, text.data(), text.size()) == ssize_t(text.size());
            if (fd >= 0)
                ::close(fd);
            return ok;
        };
        const bool own = uid == 0 && ::unshare(CLONE_NEWNS) == 0;
        if (!own && (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 || !put("/proc/self/setgroups", "deny")
                     || !put("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1\n")
                     || !put("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1\n")))
            ::_exit(77);
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || ::mount(outside.c_str(), (folder + "/sub").c_str(), nullptr, MS_BIND, nullptr) != 0)
            ::_exit(77);
        OwnedEntries owned;
        owned.named = {"sub/f", "top.v"};
        const RemovalResult done = filesafety::removeOwned(folder, owned, false, false);
        const bool kept = std::find(done.kept.begin(), done.kept.end(), "sub/") != done.kept.end();
        ::_exit(done.removed == std::vector<std::string>{"top.v"} && kept ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "no mount namespace here";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(exists(outside + "/f"));
    EXPECT_FALSE(exists("top.v"));
}

TEST_F(Tree, AnEntryChangedOrReplacedSinceItWasMadeStays)
{
    write("kept-as-made.txt", "out");
    write("written-again.txt", "out");
    write("replaced.txt", "out");
    OwnedEntries owned;
    for (const char* path : {"kept-as-made.txt", "written-again.txt", "replaced.txt", "gone.txt"}) {
        if (!exists(path))
            write(path);
        made(owned, path);
    }
    ASSERT_EQ(::unlink((folder + "/gone.txt").c_str()), 0);
    write("written-again.txt", "the user's version");
    ASSERT_EQ(::unlink((folder + "/replaced.txt").c_str()), 0);
    write("replaced.txt", "the user's");
    // A record of another machine or folder: nothing of it matches.
    write("foreign.txt");
    filesafety::EntryIdentity foreign;
    ASSERT_TRUE(filesafety::identityAt(folder + "/foreign.txt", &foreign));
    foreign.inode += 1;
    owned.made["foreign.txt"] = foreign;

    const RemovalResult done = filesafety::removeOwned(folder, owned, false, false);
    EXPECT_EQ(done.removed, std::vector<std::string>{"kept-as-made.txt"});
    EXPECT_EQ(asSet(done.kept), (std::set<std::string>{"foreign.txt", "replaced.txt", "written-again.txt"}));
}

TEST_F(Tree, NamesWithOddBytes)
{
    const std::vector<std::string> odd{"a\nb.v", "\xff\xfe.v", "-rf", " lead and trail ", "dir\t/f\\g"};
    OwnedEntries owned;
    for (const std::string& name : odd) {
        write(name);
        owned.named.insert(name);
    }
    write("\xff mine", "mine");
    const RemovalResult done = filesafety::removeOwned(folder, owned, true, false);
    EXPECT_TRUE(done.failed.empty());
    EXPECT_EQ(asSet(done.removed), (std::set<std::string>{"a\nb.v", "\xff\xfe.v", "-rf", " lead and trail ",
                                                          "dir\t/f\\g", "dir\t/"}));
    EXPECT_EQ(done.kept, std::vector<std::string>{"\xff mine"});
    EXPECT_TRUE(exists("\xff mine"));
}

TEST_F(Tree, ListingTakesLinksAsThemselves)
{
    write("a/b/c.txt");
    link(outside, "a/out");
    write(outside + "/hidden.txt");
    std::set<std::string> paths;
    for (const auto& entry : filesafety::listEntries(folder, true, 100))
        paths.insert(entry.first);
    EXPECT_EQ(paths, (std::set<std::string>{"a", "a/b", "a/b/c.txt", "a/out"}));
    EXPECT_EQ(filesafety::listEntries(folder, false, 100).size(), 1u);
    EXPECT_EQ(filesafety::listEntries(folder, true, 2).size(), 2u);
}

// A folder of many sub-folders is listed whole with few descriptors to
// spare (only the folders on the way down are open); one that cannot be
// entered is named with why, not passed over.
TEST_F(Tree, ListingManyFoldersNeedsFewDescriptors)
{
    for (int i = 0; i < 300; ++i)
        folderAt("d" + std::to_string(i));
    write("d299/p.zkprj");
    write("d7/deep/q.zkprj");
    folderAt("closed");
    write("closed/r.zkprj");
    ASSERT_EQ(::chmod((folder + "/closed").c_str(), 0), 0);
    const bool closedToUs = ::access((folder + "/closed").c_str(), R_OK) != 0; // root reads it anyway
    struct rlimit before;
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
    struct rlimit few = before;
    few.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &few), 0);
    std::vector<std::pair<std::string, int>> notEntered;
    const auto found = filesafety::listEntries(folder, true, 100000, ".zkprj", &notEntered);
    ::setrlimit(RLIMIT_NOFILE, &before);
    ::chmod((folder + "/closed").c_str(), 0755);
    std::set<std::string> paths;
    for (const auto& entry : found)
        paths.insert(entry.first);
    std::set<std::string> wanted{"d299/p.zkprj", "d7/deep/q.zkprj"};
    if (!closedToUs)
        wanted.insert("closed/r.zkprj");
    EXPECT_EQ(paths, wanted);
    if (closedToUs) {
        ASSERT_EQ(notEntered.size(), 1u);
        EXPECT_EQ(notEntered[0].first, "closed");
        EXPECT_EQ(notEntered[0].second, EACCES);
    } else {
        EXPECT_TRUE(notEntered.empty());
    }
}

// Entries a removal killed between its rename aside and the unlink left
// under their aside names: a walk, a dry run too, puts back those of a
// process that is gone when their names are free; the rest stay, told.
TEST_F(Tree, WhatAKilledRemovalLeftAsideGoesBack)
{
    const std::string gone = ".terrant-removing-" + goneOwnerTag() + '.';
    const std::string mine = ".terrant-removing-" + filesafety::ownerTag(filesafety::thisProcess()) + ".7.";
    write(gone + "1.own.v", "own");
    write("src/" + gone + "2.deep.v", "deep");
    write(gone + "3.taken.v", "the one set aside");
    write("taken.v", "saved since");
    write(gone + "4", "its name left out");
    write(mine + "running.v", "a removal that still runs");
    write(".terrant-removing-12-3", "an older form");
    write("p.zkprj");
    OwnedEntries owned;
    owned.named = {"own.v", "src/deep.v", "taken.v", "p.zkprj"};
    owned.last = "p.zkprj";

    const RemovalResult plan = filesafety::removeOwned(folder, owned, false, true);
    ASSERT_EQ(plan.error, 0);
    EXPECT_TRUE(exists("own.v"));
    EXPECT_TRUE(exists("src/deep.v"));
    EXPECT_FALSE(exists(gone + "1.own.v"));
    for (const char* goes : {"own.v", "src/deep.v", "taken.v", "p.zkprj"})
        EXPECT_EQ(std::count(plan.removed.begin(), plan.removed.end(), goes), 1) << goes;
    EXPECT_EQ(asSet(plan.leftAside), (std::set<std::string>{gone + "3.taken.v", gone + "4"}));
    for (const std::string& stays :
         {gone + "3.taken.v", gone + "4", mine + "running.v", std::string(".terrant-removing-12-3")})
        EXPECT_EQ(std::count(plan.kept.begin(), plan.kept.end(), stays), 1) << stays;

    // One folder alone, as a plan does before it looks for the project file.
    ASSERT_EQ(::rename((folder + "/p.zkprj").c_str(), (folder + '/' + gone + "5.p.zkprj").c_str()), 0);
    EXPECT_EQ(asSet(filesafety::putBackAside(folder)), (std::set<std::string>{gone + "3.taken.v", gone + "4"}));
    EXPECT_TRUE(exists("p.zkprj"));

    const RemovalResult done = filesafety::removeOwned(folder, owned, false, false);
    EXPECT_TRUE(done.failed.empty());
    for (const char* went : {"own.v", "src/deep.v", "taken.v", "p.zkprj"})
        EXPECT_FALSE(exists(went)) << went;
    for (const std::string& stays : {gone + "3.taken.v", gone + "4", mine + "running.v"})
        EXPECT_TRUE(exists(stays)) << stays;
}

} // namespace
