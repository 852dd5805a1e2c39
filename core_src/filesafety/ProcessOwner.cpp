/*
 * Gathers what identifies this process from uname and /proc, writes it as lock file text or as a
 * short tag, and weighs such a record against the running system. ownerFate and tagFate each
 * reduce a record to three comparisons (machine, boot, PID namespace) and hand them with the pid
 * to judge, which alone asks the kernel about the process. Facts of the machine are read once per
 * process; those of the process itself are cached under a mutex and read again when the pid
 * changes. What cannot be read becomes empty or 0, which counts as unknown and not as proof that
 * an owner is gone.
 */
#include "filesafety/ProcessOwner.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace filesafety {
namespace {

// The key of a boot or a namespace that is not known.
constexpr const char* kUnknownKey = "00000000";

// Up to `limit` bytes of a small file; empty when it cannot be read.
std::string smallFile(const std::string& path, std::size_t limit)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::string();
    std::string text(limit, '\0');
    std::size_t got = 0;
    // Reads until `limit` or the end of the file, since one read may return less than asked. An
    // error midway ends the loop and keeps the bytes already read.
    while (got < limit) {
        const ssize_t n = ::read(fd, &text[got], limit - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += std::size_t(n);
    }
    ::close(fd);
    text.resize(got);
    return text;
}

std::uint64_t fnv1a(const std::string& text)
{
    std::uint64_t hash = 1469598103934665603ull;
    // The bytes are taken unsigned, so that one above 127 is not sign-extended into the upper bits
    // of the hash.
    for (unsigned char c : text)
        hash = (hash ^ c) * 1099511628211ull;
    return hash;
}

// The lowest `digits` hex digits, padded with zeros: hex(0x1a2b, 8) is "00001a2b". `digits` must
// be 0 to 16, or the pointer leaves the buffer.
std::string hex(std::uint64_t value, int digits)
{
    char buffer[17];
    std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(value));
    return std::string(buffer + 16 - digits);
}

std::string hostName()
{
    struct utsname names;
    return ::uname(&names) == 0 ? std::string(names.nodename) : std::string();
}

// As Qt reads them (QSysInfo::machineUniqueId, bootUniqueId), so that
// QLockFile and this routine name one machine alike.
std::string machineId()
{
    // The limit of 32 takes the id without the newline that ends the file.
    std::string id = smallFile("/var/lib/dbus/machine-id", 32);
    if (id.empty())
        id = smallFile("/usr/local/var/lib/dbus/machine-id", 32);
    return id;
}

std::string bootId()
{
    // A boot id is a UUID of 36 characters; any other length counts as not known, so a cut id is
    // never compared.
    const std::string id = smallFile("/proc/sys/kernel/random/boot_id", 36);
    return id.size() == 36 ? id : std::string();
}

// The fields of a /proc/<pid>/stat file after the program name; empty when
// the process is not there or /proc cannot be read.
std::vector<std::string> statFields(const std::string& process)
{
    const std::string text = smallFile("/proc/" + process + "/stat", 1024);
    std::vector<std::string> fields;
    // The program name stands in parentheses and may itself hold spaces or ")", so the last ")" is
    // the one that ends it. From "7 (a) b) S 1" the fields are "S" and "1". Counted from there,
    // field 0 is the process state and field 19 the start time.
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos)
        return fields;
    std::size_t at = close + 1;
    while (at < text.size()) {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\n'))
            ++at;
        const std::size_t end = text.find_first_of(" \n", at);
        if (at < text.size())
            fields.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        at = end == std::string::npos ? text.size() : end;
    }
    return fields;
}

std::string processProgram(const std::string& process)
{
    char buffer[PATH_MAX];
    const std::string exe = "/proc/" + process + "/exe";
    // readlink writes no terminating zero; the string is built from the returned length.
    const ssize_t length = ::readlink(exe.c_str(), buffer, sizeof buffer - 1);
    if (length <= 0)
        return std::string();
    std::string path(buffer, std::size_t(length));
    // Linux appends this to the link once the executable's file is unlinked. Without cutting it, a
    // program replaced by an update while running would no longer match its recorded name, and
    // judge would call it gone.
    const std::string deleted = " (deleted)";
    if (path.size() > deleted.size() && path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0)
        path.resize(path.size() - deleted.size());
    return path.substr(path.rfind('/') + 1);
}

bool allDigits(const std::string& text)
{
    // 20 digits are enough for the largest 64-bit number. A 20-digit text above it still passes,
    // and strtoull then yields the maximum.
    if (text.empty() || text.size() > 20)
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// A key of 8 hex digits; never that of an unknown boot or namespace.
std::string key8(std::uint64_t value)
{
    // A value whose low 32 bits are all zero would read as "not known"; it gets "00000001"
    // instead.
    const std::string key = hex(value, 8);
    return key == kUnknownKey ? std::string("00000001") : key;
}

std::string spaceKey(unsigned long long space)
{
    if (space == 0)
        return kUnknownKey;
    // An inode that fits 32 bits is shown as it is, so 4026531836 gives "effffffc"; a larger one
    // is hashed rather than cut.
    return key8(space <= 0xffffffffull ? space : fnv1a(std::to_string(space)));
}

struct Machine {
    std::string host, machine, boot, program;
    std::string machineKey, bootKey;
};

const Machine& thisMachine()
{
    // Filled on first use and kept for the life of the process, children of a fork included: a
    // host name changed later is not noticed.
    static const Machine machine = [] {
        Machine m;
        m.host = hostName();
        m.machine = machineId();
        m.boot = bootId();
        m.program = processProgram("self");
        // The newline keeps the two parts apart, so that "ab" with "c" and "a" with "bc" hash
        // different texts.
        m.machineKey = hex(fnv1a(m.host + '\n' + m.machine), 12);
        m.bootKey = m.boot.empty() ? kUnknownKey : key8(fnv1a(m.boot));
        return m;
    }();
    return machine;
}

// This process as its pid namespace sees it, read again after a fork (a
// child may be the first of a new namespace).
struct Self {
    long long pid = 0;
    unsigned long long started = 0;
    unsigned long long space = 0;
    std::string spaceKey = kUnknownKey;
    bool procIsOurs = false; // /proc shows the processes of this namespace
};

// Returns a copy, so callers hold no reference into the cache after the lock is released.
Self thisSelf()
{
    static std::mutex mutex;
    static Self cached;
    const long long pid = ::getpid();
    std::lock_guard<std::mutex> guard(mutex);
    if (cached.pid != pid) {
        Self self;
        self.pid = pid;
        const std::vector<std::string> fields = statFields("self");
        if (fields.size() > 19 && allDigits(fields[19]))
            self.started = std::strtoull(fields[19].c_str(), nullptr, 10);
        struct stat info;
        if (::stat("/proc/self/ns/pid", &info) == 0)
            self.space = info.st_ino;
        self.spaceKey = spaceKey(self.space);
        // A /proc of another namespace (mounted before an unshare) names
        // other processes by this namespace's pids.
        char link[32];
        // /proc/self names the reader by its pid in the namespace that /proc was mounted for. If
        // it says 4711 while getpid() says 12, the pids there are not ours and judge leaves /proc
        // out.
        const ssize_t length = ::readlink("/proc/self", link, sizeof link - 1);
        self.procIsOurs = length > 0 && std::string(link, std::size_t(length)) == std::to_string(pid);
        cached = self;
    }
    return cached;
}

// The judgement of ownerFate and tagFate once the machine and the
// namespace are compared.
OwnerFate judge(bool sameMachine, bool bootedSince, bool sameSpace, long long pid, unsigned long long started,
                const std::string& program)
{
    // The order matters: boot ids and pids mean nothing across machines, while a reboot ended
    // every process whatever its namespace, so it is decided before namespace and pid.
    if (!sameMachine)
        return OwnerFate::Unknown;
    if (bootedSince)
        return OwnerFate::Gone;
    // kill takes 0 and negative pids as process groups, and a number above INT_MAX would change in
    // the cast to pid_t.
    if (!sameSpace || pid <= 0 || pid > INT_MAX)
        return OwnerFate::Unknown;
    // Signal 0 sends nothing and only asks whether the process exists. EPERM means that it does,
    // under another user.
    if (::kill(pid_t(pid), 0) != 0 && errno != EPERM)
        return errno == ESRCH ? OwnerFate::Gone : OwnerFate::Unknown;
    const bool procIsOurs = thisSelf().procIsOurs;
    const std::string process = std::to_string(pid);
    // With a foreign /proc the fields stay empty, which skips the state and start time checks
    // below; kill's answer then stands alone.
    const std::vector<std::string> fields = procIsOurs ? statFields(process) : std::vector<std::string>();
    // An ended process that its parent has not waited for yet runs no more.
    if (!fields.empty() && (fields[0] == "Z" || fields[0] == "X"))
        return OwnerFate::Gone;
    // The pid is in use, but by a process that started at another time, so the owner has ended. A
    // recorded start of 0 is unknown and proves nothing.
    if (started && fields.size() > 19 && allDigits(fields[19])
        && std::strtoull(fields[19].c_str(), nullptr, 10) != started)
        return OwnerFate::Gone;
    if (!program.empty() && procIsOurs) {
        // An executable link that cannot be read gives an empty name, which is no evidence against
        // the owner.
        const std::string running = processProgram(process);
        if (!running.empty() && running != program)
            return OwnerFate::Gone;
    }
    return OwnerFate::Alive;
}

// Only lowercase digits pass, as hex() writes them; a range reaching past the end of the text is
// refused.
bool isHex(const std::string& text, std::size_t at, std::size_t count)
{
    if (at + count > text.size())
        return false;
    for (std::size_t i = at; i < at + count; ++i) {
        const char c = text[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

} // namespace

ProcessOwner thisProcess()
{
    const Machine& machine = thisMachine();
    const Self self = thisSelf();
    ProcessOwner owner;
    owner.pid = self.pid;
    owner.started = self.started;
    owner.pidSpace = self.space;
    // Set even when the namespace could not be read: the record then says "unknown" and is judged
    // so, instead of passing for an earlier one whose pid is taken as local.
    owner.spaceNamed = true;
    owner.program = machine.program;
    owner.host = machine.host;
    owner.machine = machine.machine;
    owner.boot = machine.boot;
    return owner;
}

OwnerFate ownerFate(const ProcessOwner& owner)
{
    const Machine& me = thisMachine();
    // The host name must match. The machine id is compared only when the record has one, so a
    // record with "vm" and no id matches by host alone.
    const bool sameMachine = !owner.host.empty() && owner.host == me.host
                             && (owner.machine.empty() || owner.machine == me.machine);
    const bool bootedSince = !owner.boot.empty() && !me.boot.empty() && owner.boot != me.boot;
    const unsigned long long space = thisSelf().space;
    // A namespace recorded as 0 never matches, even where this process cannot tell its own either.
    const bool sameSpace = !owner.spaceNamed || (owner.pidSpace != 0 && owner.pidSpace == space);
    return judge(sameMachine, bootedSince, sameSpace, owner.pid, owner.started, owner.program);
}

bool ofAnotherPidSpace(const ProcessOwner& owner)
{
    return owner.spaceNamed && owner.pidSpace != 0 && owner.pidSpace != thisSelf().space;
}

std::string ownerDescription(const ProcessOwner& owner)
{
    if (owner.pid <= 0)
        return "a process";
    std::string who = "process " + std::to_string(owner.pid);
    if (ofAnotherPidSpace(owner))
        who += " of another PID namespace (a sandbox or container)";
    else if (owner.spaceNamed && owner.pidSpace == 0)
        who += " of a PID namespace not known";
    if (!owner.program.empty())
        who = owner.program + ", " + who;
    if (!owner.host.empty())
        who += " on " + owner.host;
    return who;
}

std::string userName(unsigned long long uid)
{
    struct passwd entry;
    struct passwd* found = nullptr;
    std::vector<char> buffer(16384);
    // getpwuid_r returns 0 with `found` null when there is no such account; that case, like an
    // error, falls through to the number.
    if (::getpwuid_r(uid_t(uid), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
        return std::string("user ") + found->pw_name;
    return "user " + std::to_string(uid);
}

std::string ownerText(const ProcessOwner& owner)
{
    // parseOwnerText reads these lines by position, so the order must stay as it is and new lines
    // can only go at the end.
    std::string text = std::to_string(owner.pid) + '\n' + owner.program + '\n' + owner.host + '\n' + owner.machine
                       + '\n' + owner.boot + '\n' + std::to_string(owner.started) + '\n';
    if (owner.spaceNamed)
        text += std::to_string(owner.pidSpace) + '\n';
    return text;
}

bool parseOwnerText(const std::string& text, ProcessOwner* owner)
{
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size() && lines.size() < 7) {
        const std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            break; // a line not ended is not whole
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    // `*owner` is written only after the pid has passed these checks; on false it keeps its former
    // value.
    if (lines.empty() || !allDigits(lines[0]))
        return false;
    const unsigned long long pid = std::strtoull(lines[0].c_str(), nullptr, 10);
    if (pid == 0 || pid > INT_MAX)
        return false;
    // A namespace line that is cut names a namespace that cannot be told.
    const bool spaceCut = lines.size() == 6 && at < text.size();
    *owner = ProcessOwner();
    owner->pid = static_cast<long long>(pid);
    // Six whole lines followed by an unended "40265" count as naming a namespace. Its line was not
    // stored, so pidSpace becomes 0 and the fate Unknown, where the pid would otherwise be judged
    // as a local one.
    owner->spaceNamed = lines.size() == 7 || spaceCut;
    // Pads missing lines with empty ones so that the indexes below exist. A text of five lines
    // gives a start time of 0 and no named namespace.
    lines.resize(7);
    owner->pidSpace = allDigits(lines[6]) ? std::strtoull(lines[6].c_str(), nullptr, 10) : 0;
    owner->program = lines[1];
    owner->host = lines[2];
    owner->machine = lines[3];
    owner->boot = lines[4];
    owner->started = allDigits(lines[5]) ? std::strtoull(lines[5].c_str(), nullptr, 10) : 0;
    return true;
}

// The machine and boot keys are this process's, whatever `owner` holds, so the tag fits an owner
// of this machine and boot.
std::string ownerTag(const ProcessOwner& owner)
{
    const Machine& me = thisMachine();
    const std::string space = owner.spaceNamed ? spaceKey(owner.pidSpace) + '-' : std::string();
    return me.machineKey + '-' + me.bootKey + '-' + space + std::to_string(owner.pid) + '-'
           + std::to_string(owner.started);
}

namespace {

// A tag begins "<12 hex>-<8 hex>-": the machine key, then the boot key.
bool machineAndBootKeys(const std::string& tag)
{
    // The length is tested before the two dashes are looked up by index.
    return isHex(tag, 0, 12) && tag.size() >= 26 && tag[12] == '-' && isHex(tag, 13, 8) && tag[21] == '-';
}

// `tag` must have passed machineAndBootKeys, since the key is cut out by position. An unknown key
// on either side does not count as a difference.
bool bootKeyDiffers(const std::string& tag)
{
    const std::string bootKey = tag.substr(13, 8);
    const Machine& me = thisMachine();
    return bootKey != kUnknownKey && me.bootKey != kUnknownKey && bootKey != me.bootKey;
}

} // namespace

bool tagBootedSince(const std::string& tag)
{
    return machineAndBootKeys(tag) && tag.compare(0, 12, thisMachine().machineKey) == 0 && bootKeyDiffers(tag);
}

OwnerFate tagFate(const std::string& tag)
{
    // "<12 hex>-<8 hex>-<8 hex>-<pid>-<start>", or without the namespace
    // key (earlier versions)
    if (!machineAndBootKeys(tag))
        return OwnerFate::Unknown;
    std::vector<std::string> parts;
    // 22 is where the rest begins: 12 digits, a dash, 8 digits, a dash. A rest of
    // "effffffc-4321-98765" gives three parts, "4321-98765" two.
    for (std::size_t at = 22;;) {
        const std::size_t dash = tag.find('-', at);
        parts.push_back(tag.substr(at, dash == std::string::npos ? std::string::npos : dash - at));
        if (dash == std::string::npos)
            break;
        at = dash + 1;
    }
    std::string space;
    if (parts.size() == 3) {
        space = parts[0];
        if (space.size() != 8 || !isHex(space, 0, 8))
            return OwnerFate::Unknown;
        parts.erase(parts.begin());
    }
    if (parts.size() != 2 || !allDigits(parts[0]) || !allDigits(parts[1]))
        return OwnerFate::Unknown;
    // Two unknown keys would be equal as text, so the unknown key is excluded before comparing.
    const bool sameSpace = space.empty() || (space != kUnknownKey && space == thisSelf().spaceKey);
    // A tag carries no program name; the empty one makes judge skip that check and rely on the
    // pid, state and start time.
    return judge(tag.compare(0, 12, thisMachine().machineKey) == 0, bootKeyDiffers(tag), sameSpace,
                 std::strtoll(parts[0].c_str(), nullptr, 10), std::strtoull(parts[1].c_str(), nullptr, 10),
                 std::string());
}

} // namespace filesafety
