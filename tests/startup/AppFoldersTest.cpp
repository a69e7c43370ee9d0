/*
 * Tests how ChooseAppFolders picks the data and shared folders for portable, installed and
 * --app-dir layouts. It also tests how UseAppFolders creates and fills the user's folder and sets
 * the globals AppDir, DbFileName, SkinsDir and ImagesDir. The fixture builds every layout under
 * one temporary root, with HOME inside it. Each test therefore starts from an empty scratch tree.
 */
#include "core/AppPaths.h"
#include "core/DataRoutines.h"
#include "core/TdmMain.h"
#include "printing/template/ExampleTemplate.h"
#include "printing/template/TemplateStore.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Fixed answers for the writability check ChooseAppFolders takes, so each case sets writability
// itself rather than relying on the real permissions.
bool Writable(const QString&) {
    return true;
}
bool ReadOnly(const QString&) {
    return false;
}

// Parent folders are made first. The ASSERT returns only from this helper, and the test goes on.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

// A missing or unreadable file reads as empty, so a comparison fails instead of stopping the test.
QByteArray ReadFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A scratch root holding a program folder copied anywhere (portable/), an
// installed program (usr/bin beside usr/share/tovenmark) and a home of its
// own, so the user's data folder is never the real one.
class AppFolderChoice : public ::testing::Test {
protected:
    QString at(const QString& relative) const { return m_root.path() + u'/' + relative; }
    void SetUp() override {
        QDir().mkpath(at(QStringLiteral("portable")));
        QDir().mkpath(at(QStringLiteral("usr/bin")));
        QDir().mkpath(at(QStringLiteral("usr/share/tovenmark")));
    }
    QTemporaryDir m_root;
    // m_root is declared first, so its path exists when this initialiser runs. XDG_DATA_HOME is
    // given an empty value, so the user folder comes from HOME as home/.local/share/Tovenmark.
    ScopedEnv m_home{"HOME", m_root.path().toUtf8() + "/home"};
    ScopedEnv m_xdg{"XDG_DATA_HOME", QByteArray()};
};

// A writable program folder keeps both data and shared files. A read-only one moves only the data
// to the user folder. An installed layout (bin beside share/tovenmark) always uses the user
// folder. --app-dir replaces only the data folder.
TEST_F(AppFolderChoice, EachLayoutKeepsItsDataWhereItBelongs) {
    const QString userDir = at(QStringLiteral("home/.local/share/Tovenmark"));
    const QString portable = at(QStringLiteral("portable"));
    const QString installedShare = at(QStringLiteral("usr/share/tovenmark"));
    const QString other = at(QStringLiteral("elsewhere"));
    const struct {
        const char* what;
        QString exeDir, appDirOption;
        bool (*isWritable)(const QString&);
        QString dataDir, sharedDir;
        bool userDataDir;
    } cases[] = {
        {"writable program folder", portable, {}, Writable, portable, portable, false},
        {"read-only program folder", portable, {}, ReadOnly, userDir, portable, true},
        {"installed, even when root may write /usr/bin",
         at(QStringLiteral("usr/bin")),
         {},
         Writable,
         userDir,
         installedShare,
         true},
        {"--app-dir over an installed program", at(QStringLiteral("usr/bin")), other, Writable,
         other, installedShare, false},
        {"--app-dir over a read-only folder", portable, other, ReadOnly, other, portable, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const AppFolders f = ChooseAppFolders(c.exeDir, c.appDirOption, c.isWritable);
        // cleanPath makes a trailing slash or doubled separator compare equal.
        EXPECT_EQ(QDir::cleanPath(f.dataDir), QDir::cleanPath(c.dataDir));
        EXPECT_EQ(QDir::cleanPath(f.sharedDir), QDir::cleanPath(c.sharedDir));
        EXPECT_EQ(f.userDataDir, c.userDataDir);
    }
}

TEST_F(AppFolderChoice, XdgDataHomeMovesTheUsersFolder) {
    // This overrides the fixture's empty value for this test only.
    ScopedEnv xdg("XDG_DATA_HOME", at(QStringLiteral("xdg")).toUtf8());
    const AppFolders f = ChooseAppFolders(at(QStringLiteral("usr/bin")));
    EXPECT_EQ(f.dataDir, at(QStringLiteral("xdg/Tovenmark")));
    EXPECT_TRUE(f.userDataDir);
}

TEST_F(AppFolderChoice, TheFirstStartMakesTheUsersFolderFromNothing) {
    WriteFile(at(QStringLiteral("usr/share/tovenmark/images/sample-waybill.jpg")), "shipped");
    WriteFile(at(QStringLiteral("usr/share/tovenmark/skins/Jade.qss")), "QWidget {}");
    QString problem;
    ASSERT_TRUE(UseAppFolders(ChooseAppFolders(at(QStringLiteral("usr/bin"))), &problem))
        << problem.toStdString();

    const QString data = at(QStringLiteral("home/.local/share/Tovenmark/"));
    EXPECT_EQ(AppDir, data);
    EXPECT_EQ(DbFileName, data + QStringLiteral("Tovenmark.db"));
    EXPECT_EQ(SkinsDir, at(QStringLiteral("usr/share/tovenmark/skins/")));
    // The 0x0077 mask covers the group and other permission bits, so the new folder must be open
    // to its owner alone.
    EXPECT_EQ(QFileInfo(data).permissions() & 0x0077, QFile::Permissions());
    for (const QString& d : {ConfigDir, TmpDir, ImagesDir})
        EXPECT_TRUE(QFileInfo(d).isDir()) << d.toStdString();
    // Pictures shipped in the shared images folder are copied into the new data folder.
    EXPECT_EQ(ReadFile(ImagesDir + QStringLiteral("sample-waybill.jpg")), "shipped");

    // The first connection brings the empty database to the schema and the
    // example template, whose picture is found in the data folder.
    TdmMain::setNewDatabaseHook([] { ExampleTemplate::create(); });
    TdmMain::PrepareDatabase();
    const int id = TemplateStore::idByName(ExampleTemplate::Name);
    const QString picture =
        id ? TemplateStore::backgroundPath(TemplateStore::load(TemplateStore::codeFor(id)))
           : QString();
    // The connection is closed and the hook cleared so neither outlasts this test.
    TdmMain::closeConnection();
    TdmMain::setNewDatabaseHook({});
    EXPECT_NE(id, 0);
    EXPECT_EQ(picture, ImagesDir + QStringLiteral("sample-waybill.jpg"));
}

TEST_F(AppFolderChoice, ALaterStartKeepsTheUsersDatabaseAndPictures) {
    WriteFile(at(QStringLiteral("usr/share/tovenmark/images/sample-waybill.jpg")), "shipped");
    WriteFile(at(QStringLiteral("usr/share/tovenmark/images/new-form.jpg")), "new");
    const QString data = at(QStringLiteral("home/.local/share/Tovenmark/"));
    WriteFile(data + QStringLiteral("Tovenmark.db"), "the user's waybills");
    WriteFile(data + QStringLiteral("images/sample-waybill.jpg"), "redrawn by the user");

    // The user's database and edited picture must stay as they are, while a picture that is new in
    // the shared folder is still copied in.
    ASSERT_TRUE(UseAppFolders(ChooseAppFolders(at(QStringLiteral("usr/bin")))));
    EXPECT_EQ(ReadFile(DbFileName), "the user's waybills");
    EXPECT_EQ(ReadFile(ImagesDir + QStringLiteral("sample-waybill.jpg")), "redrawn by the user");
    EXPECT_EQ(ReadFile(ImagesDir + QStringLiteral("new-form.jpg")), "new");
}

TEST_F(AppFolderChoice, AProgramFolderIsUsedAsItIs) {
    // No database is made in a program folder: a missing one is still told.
    const QString portable = at(QStringLiteral("portable"));
    ASSERT_TRUE(UseAppFolders(ChooseAppFolders(portable, {}, Writable)));
    // AppDir carries a trailing slash, which is why one is appended here.
    EXPECT_EQ(AppDir, portable + u'/');
    EXPECT_EQ(SkinsDir, portable + QStringLiteral("/skins/"));
    EXPECT_FALSE(QFile::exists(DbFileName));
}

TEST_F(AppFolderChoice, AUsersFolderThatCannotBeMadeIsNamed) {
    // A file where the .local folder should be makes the user folder impossible to create, and the
    // message must name the full path.
    WriteFile(at(QStringLiteral("home/.local")), "a file where a folder belongs");
    QString problem;
    EXPECT_FALSE(UseAppFolders(ChooseAppFolders(at(QStringLiteral("usr/bin"))), &problem));
    EXPECT_EQ(problem, QStringLiteral("无法建立数据文件夹：") +
                           at(QStringLiteral("home/.local/share/Tovenmark")));
}

} // namespace

// Both programs read the data folder option through this one reading.
TEST(AppDirOption, IsTakenOutOfTheArgumentsAndMadeAbsolute) {
    struct Case {
        QStringList args;
        QString dir;
        QStringList rest;
    };
    const QString here = QDir::currentPath();
    // The option and its value are removed from the list, and a relative value is resolved against
    // the current folder. A bare --app-dir with no value is removed and gives an empty result. The
    // --app-dir=shop form is not recognised and stays.
    const Case cases[] = {
        {{"print", "--app-dir", "/srv/shop", "--all"}, "/srv/shop", {"print", "--all"}},
        {{"--app-dir", "shop/data"}, here + "/shop/data", {}},
        {{"--app-dir"}, "", {}},
        {{"--app-dir=shop", "x"}, "", {"--app-dir=shop", "x"}},
        {{"-style", "fusion"}, "", {"-style", "fusion"}},
    };
    for (const Case& c : cases) {
        QStringList args = c.args;
        EXPECT_EQ(TakeAppDirOption(args), c.dir) << c.args.join(' ').toStdString();
        EXPECT_EQ(args, c.rest) << c.args.join(' ').toStdString();
    }
}
