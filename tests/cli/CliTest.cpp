#include "LocalServers.h"
#include "store/CAdoConnection.h"
#include "store/LocalDatabase.h"
#include "store/MessageTypeInfo.h"
#include "store/SourceRowInfo.h"
#include "support/ChildProcess.h"
#include "support/TestStore.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sstream>

using namespace std::chrono_literals;

namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool Has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

class Cli : public testing::Test
{
protected:
    // With `enough`, a long-running command is ended (SIGTERM) once its output so far satisfies it.
    ChildResult Run(std::vector<std::string> args, const std::function<bool(const std::string&)>& enough = nullptr)
    {
        args.insert(args.begin(), {WENDAR_CLI_PATH, "--home", home.path()});
        const std::map<std::string, std::string> env = {
            {"XDG_CONFIG_HOME", config.path()}, {"WENDAR_HOME", ""}, {"PULSE_SERVER", "unix:/nonexistent"}};
        return enough ? RunChildUntil(args, env, enough) : RunChild(args, env);
    }
    // Runs a command that must succeed; its output.
    std::string Ok(std::vector<std::string> args)
    {
        const ChildResult result = Run(std::move(args));
        EXPECT_EQ(result.status, 0) << result.err;
        return result.out;
    }
    // Runs statements straight on the CLI's message.dat, behind its back.
    void Sql(const std::string& sql)
    {
        CAdoConnection connection;
        ASSERT_TRUE(connection.Open("DBQ=" + home.path() + "message.dat;DRIVER={SQLite3}"));
        ASSERT_TRUE(connection.Execute(sql)) << sql;
    }
    // Adds item 1 with the CLI, then stores findings for it straight into the CLI's message.dat.
    void AddItemWithFindings(int count, const std::string& category = "2")
    {
        ASSERT_EQ(Ok({"items", "add", "--name", "a", "--category", category}), "1\n");
        CAdoConnection connection;
        ASSERT_TRUE(connection.Open("DBQ=" + home.path() + "message.dat;DRIVER={SQLite3}"));
        MessageTypeInfo item;
        item.messagetypeid = 1;
        item.MessageCategory = kCategoryWebPage;
        connection.Execute("begin");
        for (int i = 0; i < count; ++i) {
            SourceRowInfo row;
            row.ID = std::to_string(i);
            row.Info = "title " + std::to_string(i);
            row.Insert(connection, item);
        }
        connection.Execute("commit");
    }

    TempDir home;
    TempDir config;
};

} // namespace

TEST_F(Cli, ItemsAreAddedShownChangedAndDeletedWithQuotesIntact)
{
    EXPECT_EQ(Ok({"items", "add", "--name", "O'Neil 新闻", "--category", "2", "--address", "http://h/'x'.htm",
                  "--interval-minutes", "3"}),
              "1\n");
    Ok({"items", "set", "1", "--state", "0", "--password", "p'w", "--exclude", "<span id='c'>", "</span>", "--exclude",
        "时间", "'日'"});
    const std::string shown = Ok({"--json", "--show-password", "items", "show", "1"});
    for (const char* field :
         {R"("CheckInterval":180)", R"("Password":"p'w")", R"("excludeFrom":"<span id='c'>","excludeTo":"</span>")",
          R"("excludeFrom":"时间","excludeTo":"'日'")"}) {
        EXPECT_TRUE(Has(shown, field)) << field << " in " << shown;
    }
    EXPECT_TRUE(Has(Run({"items"}).out, "1\t2\t禁止\tO'Neil 新闻\thttp://h/'x'.htm\t0\t正常\t-\n"));
    Ok({"items", "delete", "1"});
    EXPECT_EQ(Run({"items"}).out, "编号\t类型\t状态\t名称\t链接地址\t未读\t健康\t上次检查\n");
}

TEST_F(Cli, MessagesArePagedMarkedAndDeletedThroughTheMessageOperationsExceptProtectedOnes)
{
    AddItemWithFindings(3);
    const std::string last = Ok({"messages", "--page", "9"});
    EXPECT_TRUE(Has(last, "3\t未读\t\t") && Has(last, "\ttitle 2\t")) << last;
    EXPECT_TRUE(Has(last, "1/1页  每页:100/共:3条")) << last;
    EXPECT_EQ(std::ranges::count(last, '\n'), 5); // header, 3 rows, paging bar
    auto json = Run({"--json", "messages", "--item", "1", "--filter", "unread"});
    EXPECT_EQ(json.out.rfind(R"({"page":1,"pageCount":1,"totalCount":3,"pageSize":100,"unread":3,)", 0), 0u)
        << json.out;
    EXPECT_TRUE(Has(json.out, R"("ID":3,"status":0)"));

    Ok({"mark", "read", "3", "2"});
    EXPECT_TRUE(Has(Run({"--json", "messages", "--filter", "read"}).out, R"("totalCount":2,)"));
    Ok({"mark-all", "read", "--item", "1"});
    EXPECT_TRUE(Has(Run({"messages", "--filter", "unread"}).out, "共:0条"));
    Sql("update userdata set bCanChangeState=0 where id=3");
    auto refused = Run({"mark", "unread", "3", "2"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(Has(refused.err, "注意: 3: 对不起,此类消息必须通过相应的业务软件进行处理")) << refused.err;
    EXPECT_TRUE(Has(Run({"messages", "--filter", "unread"}).out, "共:1条")); // 2 changed, 3 did not
    Sql("create trigger refuse before update on userdata begin select raise(abort, 'refused'); end; create trigger "
        "refuse_item before update on usermessagetype begin select raise(abort, 'refused'); end");
    EXPECT_EQ(Run({"mark", "unread", "1"}).status, 1); // a change the database refused is no success
    EXPECT_EQ(Run({"mark-all", "unread"}).status, 1);
    EXPECT_EQ(Run({"items", "set", "1", "--name", "b"}).status, 1);
    Sql("drop trigger refuse; drop trigger refuse_item");
    const std::string deleted = Ok({"delete", "1", "2"});
    EXPECT_TRUE(Has(deleted, "已删除\t2\ttitle 1\n") && std::ranges::count(deleted, '\n') == 2) << deleted;
    EXPECT_TRUE(Has(Run({"messages"}).out, "共:1条"));
    const std::string one = Ok({"--json", "message", "3"});
    EXPECT_TRUE(Has(one, R"("SourceInfo":"title 2")") && Has(one, R"("CategoryName":"网页监视")")) << one;
    EXPECT_EQ(Ok({"--json", "undo"}), "{\"restored\":[1,2]}\n");
    EXPECT_TRUE(Has(Run({"messages", "--filter", "read"}).out, "共:2条")) << "back with their read state";
    EXPECT_EQ(Run({"undo"}).status, 1) << "nothing left to undo";
}

TEST_F(Cli, BadInputExitsWithTwoAndChangesNothing)
{
    AddItemWithFindings(2);
    const std::string before = ReadFile(home.path() + "message.dat");
    for (const char* line : {"frobnicate",
                             "items show 99",
                             "items set 1 --state yes",
                             "items set 1 --category 7",
                             "items set 1 --bogus x",
                             "items add --category 2",
                             "items delete x",
                             "items add --name p --category 3 --view 65536",
                             "items add --name n --category 1 --check-number -1",
                             "items set 1 --notify -2",
                             "messages --page two",
                             "messages --filter new",
                             "messages --item 42",
                             "message 99",
                             "mark read 1 99",
                             "mark maybe 1",
                             "delete 1 abc",
                             "settings UserType 3",
                             "settings nosuchkey 3",
                             "settings pagesize 0",
                             "check 77",
                             "watch --interval-seconds 0"}) {
        std::istringstream words(line);
        auto result = Run({std::istream_iterator<std::string>(words), {}});
        EXPECT_EQ(result.status, 2) << line << ": " << result.out;
        EXPECT_FALSE(result.err.empty()) << line;
    }
    // The bounds the property dialog keeps, with values a line of words cannot hold.
    for (const auto& words : std::vector<std::vector<std::string>>{{"items", "set", "1", "--name", ""},
                                                                   {"items", "set", "1", "--exclude", "a", ""},
                                                                   {"items", "set", "1", "--address", "http://x/\n"}}) {
        EXPECT_EQ(Run(words).status, 2) << words[3];
    }
    EXPECT_EQ(ReadFile(home.path() + "message.dat"), before);
    EXPECT_FALSE(std::filesystem::exists(config.path() + "Local AppWizard-Generated Applications/Tarvo.ini"));

    std::ofstream(home.path() + "message.dat", std::ios::trunc) << "not a database";
    EXPECT_EQ(Run({"items"}).status, 2);
    EXPECT_EQ(ReadFile(home.path() + "message.dat"), "not a database");
}

TEST_F(Cli, SettingsAndPresetsAreShownAndSettingsWritten)
{
    EXPECT_EQ(Run({"settings"}).out,
              "pagesize\t100\nenableAutoCheck\t1\nAutoCheckInterval\t15\nEnableSoundNotify\t1\n"
              "SplitterWindowType\t0\nAutoMarkRead\t2\nenableAutoRun\t1\nUserType\t0\nParallelChecks\t8\n"
              "FailuresBeforeAlert\t3\n");
    Ok({"settings", "AutoCheckInterval", "5"});
    Ok({"settings", "ParallelChecks", "1"});
    // Out of bounds: nothing changes.
    for (const auto& [key, value] :
         {std::pair{"ParallelChecks", "0"}, std::pair{"pagesize", "9"}, std::pair{"pagesize", "1001"},
          std::pair{"AutoCheckInterval", "1441"}, std::pair{"AutoMarkRead", "-1"}, std::pair{"AutoMarkRead", "3601"}}) {
        EXPECT_EQ(Run({"settings", key, value}).status, 2) << key << " " << value;
    }
    Ok({"settings", "AutoMarkRead", "0"});
    EXPECT_TRUE(Has(Run({"--json", "settings"}).out, R"("AutoCheckInterval":5)"));
    const std::string profile = ReadFile(config.path() + "Local AppWizard-Generated Applications/Tarvo.ini");
    EXPECT_TRUE(Has(profile, "AutoCheckInterval=5"));
    EXPECT_TRUE(Has(profile, "ParallelChecks=1"));
    EXPECT_TRUE(Has(profile, "pagesize=100"));
    EXPECT_TRUE(Has(profile, "AutoMarkRead=0"));
    EXPECT_FALSE(Has(profile, "UserType"));

    // A profile that cannot be written is a failure, not a success.
    std::filesystem::remove_all(config.path() + "Local AppWizard-Generated Applications");
    std::ofstream(config.path() + "Local AppWizard-Generated Applications") << "a file";
    EXPECT_EQ(Run({"settings", "pagesize", "50"}).status, 1);

    std::filesystem::copy_file(std::string(WENDAR_RUNTIME_DIR) + "messagetype.dat", home.path() + "messagetype.dat");
    const std::string presets = Ok({"--json", "presets"});
    for (const char* part : {"\"MessageCategory\":1", "\"MessageCategory\":2", "\"MessageCategory\":3",
                             "\"MessageCategory\":4", "\"excludeFrom\""}) {
        EXPECT_TRUE(Has(presets, part)) << part;
    }
    EXPECT_TRUE(Has(Run({"presets"}).out, "编号\t类型\t名称"));
}

TEST_F(Cli, CheckRunsOnceAndWatchRunsUntilTerminatedTellingEachFinding)
{
    AddItemWithFindings(2, "5");
    const std::string all = Ok({"check", "--all"});
    EXPECT_TRUE(Has(all, "全部检查完毕！\n检查结果:0\n新消息:0条\n")) << all;
    EXPECT_TRUE(Has(Run({"--json", "check", "1"}).out, R"({"result":0,"stored":0,)"));

    const std::string page = "/cli-watch.htm";
    LocalServers::SetPage(page, "<p>news</p>");
    Ok({"items", "add", "--name", "站", "--category", "2", "--address",
        "http://127.0.0.1:" + std::to_string(LocalServers::HttpPort()) + page});
    const std::string unread = "您还有:3条消息未读";
    const auto secondRun = [&unread](const std::string& out) {
        const auto first = out.find(unread);
        return first != std::string::npos && out.find(unread, first + 1) != std::string::npos;
    };
    auto watch = Run({"watch", "--interval-seconds", "1"}, secondRun);
    EXPECT_EQ(watch.status, 0) << watch.err;
    EXPECT_TRUE(secondRun(watch.out)) << watch.out;
    EXPECT_TRUE(Has(watch.out, "新消息\t站\t")) << watch.out;
    LocalServers::SetPage(page, "<p>more news</p>");
    EXPECT_TRUE(Has(Ok({"check", "2"}), "新消息:1条\n"));
}

TEST_F(Cli, PasswordsAreMaskedInEveryOutputUnlessAskedFor)
{
    Ok({"items", "add", "--name", "库", "--category", "1", "--password", "s3cret", "--address",
        "Driver={PostgreSQL Unicode};Server=127.0.0.1;Uid=u; PWD={a;b}s3cret;Database=d"});
    Ok({"items", "add", "--name", "站", "--category", "3", "--address", "ftp://user:s3cret@127.0.0.1:21/pub/"});
    Sql("insert into userdata (MessageTypeID, status, SourceInfo) values (1, 0, 't')");
    const std::string masked = "Driver={PostgreSQL Unicode};Server=127.0.0.1;Uid=u; PWD=******;Database=d";
    for (std::vector<std::string> command : std::vector<std::vector<std::string>>{{"items"},
                                                                                  {"--json", "items"},
                                                                                  {"items", "show", "1"},
                                                                                  {"--json", "items", "show", "1"},
                                                                                  {"items", "show", "2"},
                                                                                  {"--json", "message", "1"}}) {
        const std::string out = Ok(command);
        EXPECT_FALSE(Has(out, "s3cret")) << command.back() << ": " << out;
        EXPECT_TRUE(Has(out, masked) || Has(out, "ftp://user:******@127.0.0.1:21/pub/")) << out;
    }
    EXPECT_TRUE(Has(Ok({"items", "show", "1"}), "\nPassword\t******\n"));
    const std::string shown = Ok({"--json", "--show-password", "items", "show", "1"});
    EXPECT_TRUE(Has(shown, R"("Password":"s3cret")") && Has(shown, "PWD={a;b}s3cret;")) << shown;
    EXPECT_TRUE(Has(Ok({"items", "--show-password"}), "ftp://user:s3cret@127.0.0.1:21/pub/"));

    // Only the password parts change.
    Sql("delete from usermessagetype");
    const std::pair<const char*, const char*> addresses[] = {
        {"DSN=x; Password = s3cret ;UID=u", "DSN=x; Password =******;UID=u"},
        {"Driver=SQLite3;Database=/tmp/pwd.db", "Driver=SQLite3;Database=/tmp/pwd.db"},
        {"ftp://anonymous@127.0.0.1/pub/", "ftp://anonymous@127.0.0.1/pub/"},
        {"http://127.0.0.1/a:b@c?pwd=1", "http://127.0.0.1/a:b@c?pwd=1"},
    };
    for (const auto& [address, shownAs] : addresses) {
        Ok({"items", "add", "--name", "x", "--category", "2", "--address", address});
        EXPECT_TRUE(Has(Ok({"items"}), std::string("\t") + shownAs + "\t")) << address;
    }
}

TEST_F(Cli, VersionHelpAndTheExitStatusOfARunWithAFailedItem)
{
    const ChildResult version = Run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("wendar-cli ", 0), 0u) << version.out;
    const std::string help = Ok({"--help"});
    for (const char* part :
         {"--show-password", "--interval-minutes (CheckInterval", "AutoCheckInterval", "--version"}) {
        EXPECT_TRUE(Has(help, part)) << part;
    }

    Ok({"items", "add", "--name", "无事", "--category", "5"});
    EXPECT_EQ(Run({"check", "--all"}).status, 0);
    // A database item without a view cannot be checked: the run ends with status 1 and says so.
    Ok({"items", "add", "--name", "坏库", "--category", "1", "--address", "Driver=SQLite3;Database=/nonexistent/x.db"});
    const ChildResult failed = Run({"check", "--all"});
    EXPECT_EQ(failed.status, 1) << failed.out;
    EXPECT_TRUE(Has(failed.out, "检查出错:1项")) << failed.out;
    const ChildResult json = Run({"--json", "check", "2"});
    EXPECT_EQ(json.status, 1);
    EXPECT_TRUE(Has(json.out, R"("errors":1)")) << json.out;
    EXPECT_EQ(Run({"check", "1"}).status, 0);
}

TEST(CliDataDirectory, AnEarlierBuildsStoreBesideTheProgramIsMovedOnceWithANotice)
{
    TempDir root;
    const std::string bin = root.path() + "build/bin/";
    std::filesystem::create_directories(bin);
    std::filesystem::copy_file(WENDAR_CLI_PATH, bin + "wendar-cli");
    const std::map<std::string, std::string> env = {{"XDG_DATA_HOME", root.path() + "xdg"},
                                                    {"XDG_CONFIG_HOME", root.path() + "config"},
                                                    {"WENDAR_HOME", ""},
                                                    {"PULSE_SERVER", "unix:/nonexistent"}};
    // What an earlier build did: the store in the executable's folder.
    ASSERT_EQ(RunChild({bin + "wendar-cli", "--home", bin, "items", "add", "--name", "旧项目", "--category", "5"}, env)
                  .status,
              0);
    const ChildResult first = RunChild({bin + "wendar-cli", "items"}, env);
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_TRUE(Has(first.out, "\t旧项目\t")) << first.out;
    EXPECT_TRUE(Has(first.err, "已把旧的数据库 " + bin + "message.dat 移到 " + root.path() + "xdg/wendar/message.dat"))
        << first.err;
    EXPECT_FALSE(std::filesystem::exists(bin + "message.dat"));
    const ChildResult second = RunChild({bin + "wendar-cli", "items"}, env);
    EXPECT_TRUE(Has(second.out, "\t旧项目\t"));
    EXPECT_EQ(second.err, "");
}
