/*
 * Keeps registry-like keys and values in two INI files, with one shared QSettings object per root.
 * Open and Create turn a backslash path into a settings group, and the key they return holds that
 * group's name rather than a pointer, so its methods fetch the settings object again through
 * Store. Names are escaped on the way in, matched without regard to case by FindChild and
 * unescaped on the way out. Changes are made in memory first and reach the file through Commit.
 */
#include "platform/registry/RegKey.h"

#include "platform/shell/ShellFolders.h"

#include <QSettings>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <filesystem>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

// The settings file of a root holds one group per key: a key's sub-keys are its child
// groups, its values are entries named "v:" plus the value name, and an entry "k" marks
// that the key exists even while it is empty. Names are escaped so that "/" and "\" inside
// them do not split groups. Data is "1:" plus the text (REG_SZ) or "4:" plus the number
// (REG_DWORD); texts are Windows-1252 bytes carried as Latin-1 characters, so every byte
// survives.

namespace {

constexpr char kMarker[] = "k";
constexpr char kValuePrefix[] = "v:";

// These three arrays are indexed by RootIndex and belong together. An empty file name means that
// the next Store call works out the standard location.
std::string g_storeFiles[2];
std::unique_ptr<QSettings> g_stores[2];
// Remembers that the root's last save failed, which tells Commit to take a new settings object for
// the next one.
bool g_storeFailed[2] = { false, false };

int RootIndex(RegRoot root)
{
    return root == RegRoot::CurrentUser ? 0 : 1;
}

std::string StandardStoreFile(RegRoot root)
{
    if (root == RegRoot::CurrentUser) {
        std::string config;
        ShellGetFolder(ShellFolder::Config, config);
        return config + "/kestrova/registry.ini";
    }
    std::string program;
    if (!ShellGetProgramPath(program))
        return {};
    // Two steps up from the program file: /opt/app/bin/prog gives the prefix /opt/app and the file
    // /opt/app/etc/kestrova/install-registry.ini.
    const std::filesystem::path prefix = std::filesystem::path(program).parent_path().parent_path();
    return (prefix / "etc" / "kestrova" / "install-registry.ini").string();
}

// Opens the root's settings on first use and also fills in its file name, which the helpers below
// read directly, so Store has to run before them. The pointer lasts until RegSetStoreFile, or a
// Commit that follows a failed one, replaces the object. Null when no file name can be found.
QSettings* Store(RegRoot root)
{
    const int index = RootIndex(root);
    if (!g_stores[index]) {
        if (g_storeFiles[index].empty())
            g_storeFiles[index] = StandardStoreFile(root);
        if (g_storeFiles[index].empty())
            return nullptr;
        g_stores[index] = std::make_unique<QSettings>(QString::fromStdString(g_storeFiles[index]), QSettings::IniFormat);
    }
    return g_stores[index].get();
}

QString Escape(std::string_view name)
{
    QString text = QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
    // The percent sign goes first, or it would escape the signs added by the next two steps.
    // "a/b%" becomes "a/b%25" and then "a%2Fb%25".
    text.replace(QLatin1Char('%'), QLatin1String("%25"));
    text.replace(QLatin1Char('/'), QLatin1String("%2F"));
    text.replace(QLatin1Char('\\'), QLatin1String("%5C"));
    return text;
}

std::string Unescape(QString text)
{
    text.replace(QLatin1String("%5C"), QLatin1String("\\"));
    text.replace(QLatin1String("%2F"), QLatin1String("/"));
    // The percent sign goes last, the reverse of Escape. A name that was literally "%2F" is stored
    // as "%252F"; undoing "%25" earlier would turn it into "/".
    text.replace(QLatin1String("%25"), QLatin1String("%"));
    const QByteArray bytes = text.toLatin1();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

QString Join(const QString& group, const QString& name)
{
    // An empty group is the root of the file, where a leading slash is not wanted.
    return group.isEmpty() ? name : group + QLatin1Char('/') + name;
}

QStringList Children(QSettings& store, const QString& group, bool groups)
{
    // The object is shared, so the group entered here must be left again before returning;
    // otherwise later lookups would be made relative to it.
    store.beginGroup(group);
    QStringList names = groups ? store.childGroups() : store.childKeys();
    store.endGroup();
    return names;
}

// The stored spelling of a child group or entry, found without regard to case.
QString FindChild(QSettings& store, const QString& group, const QString& escaped, bool groups)
{
    const QStringList names = Children(store, group, groups);
    // An exact match wins over one that differs in case, should the file hold both spellings.
    if (names.contains(escaped))
        return escaped;
    for (const QString& name : names) {
        if (name.compare(escaped, Qt::CaseInsensitive) == 0)
            return name;
    }
    return {};
}

QStringList ValueEntries(QSettings& store, const QString& group)
{
    QStringList entries;
    for (const QString& name : Children(store, group, false)) {
        // Leaves out the "k" marker, so it is never counted, listed or deleted as a value.
        if (name.startsWith(QLatin1String(kValuePrefix)))
            entries.push_back(name);
    }
    return entries;
}

bool CanWriteStore(RegRoot root)
{
    const std::string& file = g_storeFiles[RootIndex(root)];
    if (::access(file.c_str(), F_OK) == 0)
        return ::access(file.c_str(), W_OK) == 0;
    // A missing file can be made when its nearest existing folder is writable.
    std::filesystem::path folder = std::filesystem::path(file).parent_path();
    std::error_code error;
    // Climbs until a folder exists or the root is reached, where a path is its own parent. If
    // /home/u exists but /home/u/.config does not, write access to /home/u decides. A bare file
    // name has no folder and gives false.
    while (!folder.empty() && !std::filesystem::exists(folder, error) && folder != folder.parent_path())
        folder = folder.parent_path();
    return !folder.empty() && ::access(folder.c_str(), W_OK) == 0;
}

// The installation's folders are made 0755 whatever the umask: a folder others can write
// would let them replace the owner-only file inside.
bool MakeMachineFolders()
{
    const std::filesystem::path folder = std::filesystem::path(g_storeFiles[RootIndex(RegRoot::LocalMachine)]).parent_path();
    std::vector<std::filesystem::path> missing;
    std::error_code error;
    // Collects the missing folders deepest first, because mkdir makes one level at a time and the
    // next loop walks the list backwards. With /opt/app present, etc/kestrova and etc are
    // collected, then etc is made first. Folders that already exist keep their mode.
    for (std::filesystem::path at = folder; !at.empty() && !std::filesystem::exists(at, error); at = at.parent_path()) {
        missing.push_back(at);
        if (at == at.parent_path())
            break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        // A folder that another process made in the meantime is accepted. The chmod is needed
        // because mkdir applies the umask: under 077 the folder would come out as 0700.
        if (::mkdir(it->c_str(), 0755) != 0 && errno != EEXIST)
            return false;
        if (::chmod(it->c_str(), 0755) != 0)
            return false;
    }
    return true;
}

bool WritableByOthers(const std::string& path)
{
    struct stat info {};
    // A path that cannot be examined counts as not writable by others, so a file that does not
    // exist yet does not stop Create from making it.
    return ::stat(path.c_str(), &info) == 0 && (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

// The machine-wide values are trusted only while no one but their owner can change them:
// neither the file nor its folder may be writable by group or others.
bool MachineStoreTrusted()
{
    const std::string& file = g_storeFiles[RootIndex(RegRoot::LocalMachine)];
    const std::string folder = std::filesystem::path(file).parent_path().string();
    return !WritableByOthers(file) && (folder.empty() || !WritableByOthers(folder));
}

// Writes the pending changes and tells whether this save succeeded. The object passed in may be
// destroyed on the way, so callers must not use their pointer afterwards and have to ask Store
// again.
bool Commit(QSettings& store)
{
    QSettings* committing = &store;
    for (int index = 0; index < 2; ++index) {
        if (g_stores[index].get() != &store)
            continue;
        // A settings object keeps its first error for good. After one, each save takes a
        // new object on the same file (made while the old one lives, so it shares the
        // changes not yet written), which can tell that a later save went well.
        if (g_storeFailed[index]) {
            g_stores[index] = std::make_unique<QSettings>(QString::fromStdString(g_storeFiles[index]), QSettings::IniFormat);
            committing = g_stores[index].get();
        }
        committing->sync();
        // If the save failed, the flag stays set and the next Commit replaces the object once
        // more.
        g_storeFailed[index] = committing->status() != QSettings::NoError;
        return !g_storeFailed[index];
    }
    store.sync();
    return store.status() == QSettings::NoError;
}

// Resolves the key path to its group; with create, missing keys are made with the given
// spelling. Null text when the key does not exist.
bool ResolvePath(QSettings& store, std::string_view path, bool create, QString& group)
{
    // Walks the path one component at a time. With "software" stored, "Software\App" gives
    // "software" and then "software/App". Empty components are skipped, so doubled, leading or
    // trailing backslashes do not matter. A path with no components succeeds with an empty group,
    // which callers have to refuse themselves.
    group.clear();
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('\\', start);
        if (end == std::string_view::npos)
            end = path.size();
        const std::string_view component = path.substr(start, end - start);
        start = end + 1;
        if (component.empty())
            continue;
        const QString escaped = Escape(component);
        QString found = FindChild(store, group, escaped, true);
        if (found.isEmpty()) {
            if (!create)
                return false;
            found = escaped;
            // A settings file cannot hold an empty group, so the marker entry is what brings the
            // key into being. It stays in memory until the caller commits.
            store.setValue(Join(Join(group, found), QLatin1String(kMarker)), QString());
        }
        group = Join(group, found);
    }
    return true;
}

bool DecodeData(const QString& stored, uint32_t& type, std::string& data)
{
    // Only the first colon separates, so "1:a:b" is type 1 with the text "a:b". A number stays
    // decimal text: "4:17" yields type 4 and the data "17", not four bytes.
    const qsizetype colon = stored.indexOf(QLatin1Char(':'));
    if (colon < 1)
        return false;
    bool ok = false;
    type = stored.left(colon).toUInt(&ok);
    if (!ok)
        return false;
    const QByteArray bytes = stored.mid(colon + 1).toLatin1();
    data.assign(bytes.constData(), static_cast<size_t>(bytes.size()));
    return true;
}

} // namespace

void RegSetStoreFile(RegRoot root, std::string path)
{
    const int index = RootIndex(root);
    // Keys already open on this root hold just a group name, so their next call works on the new
    // file.
    g_stores[index].reset();
    g_storeFailed[index] = false;
    g_storeFiles[index] = std::move(path);
}

std::string RegGetStoreFile(RegRoot root)
{
    // Called for its side effect of filling in the file name, which stays empty if none can be
    // found.
    Store(root);
    return g_storeFiles[RootIndex(root)];
}

bool RegProtectMachineStore()
{
    QSettings* store = Store(RegRoot::LocalMachine);
    // The folders come before the save so that they get their fixed mode, and the save comes
    // before stat so that pending changes have created the file. If there is still no file, the
    // result is false.
    if (store == nullptr || !MakeMachineFolders() || !Commit(*store))
        return false;
    const std::string& file = g_storeFiles[RootIndex(RegRoot::LocalMachine)];
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0)
        return false;
    // Every user's program reads it at start-up, so it is readable by all whatever the umask.
    const mode_t wanted = ((info.st_mode & 07777) & ~static_cast<mode_t>(S_IWGRP | S_IWOTH)) | S_IRUSR | S_IWUSR | S_IRGRP
        | S_IROTH;
    // Mode 0600 or 0664 becomes 0644, while execute bits are kept. The chmod is skipped when
    // nothing differs, so a process that does not own the file can still get true.
    return wanted == (info.st_mode & 07777) || ::chmod(file.c_str(), wanted) == 0;
}

CRegKey::CRegKey(RegRoot root, std::string group, std::string path, uint32_t access)
    : m_root(root)
    , m_group(std::move(group))
    , m_path(std::move(path))
    , m_access(access)
{
}

CRegKey::~CRegKey() = default;

std::unique_ptr<CRegKey> CRegKey::Open(RegRoot root, std::string_view path, uint32_t access)
{
    QSettings* store = Store(root);
    if (store == nullptr)
        return nullptr;
    // Checked before anything is read, so a file that others can write yields no keys at all.
    if (root == RegRoot::LocalMachine && !MachineStoreTrusted())
        return nullptr;
    store->sync(); // take up what other processes wrote
    QString group;
    if (!ResolvePath(*store, path, false, group) || group.isEmpty())
        return nullptr;
    // The mask leaves 0x0006 of kRegKeyWrite. Without it the bit 0x20000, which kRegKeyRead also
    // has, would make a read-only request look like a write.
    if ((access & kRegKeyWrite & 0xFFFF) != 0 && !CanWriteStore(root))
        return nullptr;
    return std::unique_ptr<CRegKey>(new CRegKey(root, group.toStdString(), std::string(path), access));
}

std::unique_ptr<CRegKey> CRegKey::Create(RegRoot root, std::string_view path, uint32_t access)
{
    // An existing key is returned without touching the file. Open also fails for reasons other
    // than a missing key, so the checks are repeated below. Making a key needs a writable file
    // even if only read access was asked for.
    if (auto key = Open(root, path, access))
        return key;
    QSettings* store = Store(root);
    if (store == nullptr || !CanWriteStore(root))
        return nullptr;
    if (root == RegRoot::LocalMachine && (!MachineStoreTrusted() || !MakeMachineFolders()))
        return nullptr;
    QString group;
    if (!ResolvePath(*store, path, true, group) || group.isEmpty() || !Commit(*store))
        return nullptr;
    // A newly written file gets its mode from the umask, so it is made readable for every user
    // here.
    if (root == RegRoot::LocalMachine)
        RegProtectMachineStore();
    return std::unique_ptr<CRegKey>(new CRegKey(root, group.toStdString(), std::string(path), access));
}

bool CRegKey::QueryValue(std::string_view name, uint32_t& type, std::string& data) const
{
    QSettings* store = Store(m_root);
    const QString group = QString::fromStdString(m_group);
    const QString entry = store ? FindChild(*store, group, QLatin1String(kValuePrefix) + Escape(name), false) : QString();
    if (entry.isEmpty())
        return false;
    // An empty text is stored as "1:" and is found, unlike a missing value. No sync happens here;
    // Open and Commit take up what other processes wrote.
    return DecodeData(store->value(Join(group, entry)).toString(), type, data);
}

bool CRegKey::QueryString(std::string_view name, std::string& text) const
{
    uint32_t type = 0;
    std::string data;
    // On a missing value or another type, the caller's text is left unchanged.
    if (!QueryValue(name, type, data) || type != kRegTypeString)
        return false;
    text = std::move(data);
    return true;
}

bool CRegKey::SetString(std::string_view name, std::string_view text)
{
    QSettings* store = Store(m_root);
    if (store == nullptr || !CanWrite())
        return false;
    const QString group = QString::fromStdString(m_group);
    // Reuses the stored spelling, so setting "Name" over an existing "name" replaces it, whatever
    // its type, instead of adding a second entry.
    QString entry = FindChild(*store, group, QLatin1String(kValuePrefix) + Escape(name), false);
    if (entry.isEmpty())
        entry = QLatin1String(kValuePrefix) + Escape(name);
    store->setValue(Join(group, entry),
        QLatin1String("1:") + QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
    return Commit(*store);
}

bool CRegKey::SetDword(std::string_view name, uint32_t value)
{
    QSettings* store = Store(m_root);
    if (store == nullptr || !CanWrite())
        return false;
    const QString group = QString::fromStdString(m_group);
    QString entry = FindChild(*store, group, QLatin1String(kValuePrefix) + Escape(name), false);
    if (entry.isEmpty())
        entry = QLatin1String(kValuePrefix) + Escape(name);
    // Written in decimal: 255 is stored as "4:255".
    store->setValue(Join(group, entry), QLatin1String("4:") + QString::number(value));
    return Commit(*store);
}

bool CRegKey::DeleteValue(std::string_view name)
{
    QSettings* store = Store(m_root);
    if (store == nullptr || !CanWrite())
        return false;
    const QString group = QString::fromStdString(m_group);
    const QString entry = FindChild(*store, group, QLatin1String(kValuePrefix) + Escape(name), false);
    if (entry.isEmpty())
        return false;
    store->remove(Join(group, entry));
    return Commit(*store);
}

bool CRegKey::EnumValue(uint32_t index, std::string& name, uint32_t& type, std::string& data) const
{
    QSettings* store = Store(m_root);
    if (store == nullptr)
        return false;
    const QString group = QString::fromStdString(m_group);
    // The list is built anew on each call, so an index holds only until the values change. A
    // caller deleting as it goes should keep asking for index 0.
    const QStringList entries = ValueEntries(*store, group);
    if (index >= static_cast<uint32_t>(entries.size()))
        return false;
    const QString& entry = entries[static_cast<qsizetype>(index)];
    if (!DecodeData(store->value(Join(group, entry)).toString(), type, data))
        return false;
    // Skips the two characters of the "v:" prefix.
    name = Unescape(entry.mid(2));
    return true;
}

bool CRegKey::EnumSubKey(uint32_t index, std::string& name) const
{
    QSettings* store = Store(m_root);
    if (store == nullptr)
        return false;
    const QStringList groups = Children(*store, QString::fromStdString(m_group), true);
    if (index >= static_cast<uint32_t>(groups.size()))
        return false;
    name = Unescape(groups[static_cast<qsizetype>(index)]);
    return true;
}

bool CRegKey::DeleteSubKey(std::string_view name)
{
    QSettings* store = Store(m_root);
    if (store == nullptr || !CanWrite())
        return false;
    const QString group = QString::fromStdString(m_group);
    const QString child = FindChild(*store, group, Escape(name), true);
    // Needed before the removal: an empty child would make the path "group/", which QSettings
    // reads as the group itself, and the whole key would go. A backslash in the name is escaped,
    // so only a direct sub-key can match.
    if (child.isEmpty())
        return false;
    store->remove(Join(group, child));
    return Commit(*store);
}

bool CRegKey::ReadStrings(std::vector<std::pair<std::string, std::string>>& values) const
{
    values.clear();
    QSettings* store = Store(m_root);
    if (store == nullptr)
        return false;
    const QString group = QString::fromStdString(m_group);
    // Staying inside the group lets value take the bare entry names. There must be no return
    // before endGroup, since the settings object is shared.
    store->beginGroup(group);
    const QStringList names = store->childKeys();
    for (const QString& entry : names) {
        if (!entry.startsWith(QLatin1String(kValuePrefix)))
            continue;
        uint32_t type = 0;
        std::string data;
        if (DecodeData(store->value(entry).toString(), type, data) && type == kRegTypeString)
            values.emplace_back(Unescape(entry.mid(2)), std::move(data));
    }
    store->endGroup();
    return true;
}

bool CRegKey::ReplaceStrings(const std::vector<std::pair<std::string, std::string>>& values)
{
    QSettings* store = Store(m_root);
    if (store == nullptr || !CanWrite())
        return false;
    const QString group = QString::fromStdString(m_group);
    // Numbers go as well as texts, but sub-keys and the marker stay, so the key still exists after
    // an empty list. With the old entries gone, no search for a stored spelling is needed; if a
    // name comes twice, the last text wins.
    for (const QString& entry : ValueEntries(*store, group))
        store->remove(Join(group, entry));
    for (const auto& [name, text] : values) {
        store->setValue(Join(group, QLatin1String(kValuePrefix) + Escape(name)),
            QLatin1String("1:") + QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
    }
    return Commit(*store);
}
