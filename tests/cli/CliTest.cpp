#include "CliRunner.h"

#include <filesystem>
#include <iterator>
#include <sstream>

using Cli = CliRunner;

TEST_F(Cli, ItemsAreAddedShownChangedExportedImportedAndDeletedWithQuotesIntact)
{
    EXPECT_EQ(Ok({"items", "add", "--name", "O'Neil 新闻", "--category", "2", "--address", "http://h/'x'.htm",
                  "--interval-minutes", "3"}),
              "1\n");
    Ok({"items", "set", "1", "--state", "0", "--password", "p'w", "--exclude", "<span id='c'>", "</span>", "--exclude",
        "时间", "'日'"});
    EXPECT_THAT(Ok({"--json", "--show-password", "items", "show", "1"}),
                AllOf(HasSubstr(R"("CheckInterval":180)"), HasSubstr(R"("Password":"p'w")"),
                      HasSubstr(R"("excludeFrom":"<span id='c'>","excludeTo":"</span>")"),
                      HasSubstr(R"("excludeFrom":"时间","excludeTo":"'日'")")));
    EXPECT_THAT(Run({"items"}).out, HasSubstr("1\t2\t禁止\tO'Neil 新闻\thttp://h/'x'.htm\t0\t正常\t-\n"));

    // Exported to standard output without the password, to a file with it; imported back.
    EXPECT_THAT(Ok({"items", "export", "1"}), AllOf(HasSubstr(R"("format": "wendar-items")"), Not(HasSubstr("p'w"))));
    const std::string file = home.path() + "items.json";
    Ok({"items", "export", "--with-passwords", "-o", file});
    EXPECT_THAT(ReadFile(file), HasSubstr("p'w"));
    EXPECT_EQ(Ok({"items", "import", file}), "增加了 1 个检查项目\nO'Neil 新闻 (2)\n");
    EXPECT_EQ(Run({"items", "import", home.path() + "none.json"}).status, 1);
    EXPECT_EQ(Run({"items", "export", "9"}).status, 1);
    Ok({"items", "delete", "2"});
    Ok({"items", "delete", "1"});
    EXPECT_EQ(Run({"items"}).out, "编号\t类型\t状态\t名称\t链接地址\t未读\t健康\t上次检查\n");
}

TEST_F(Cli, MessagesArePagedMarkedAndDeletedThroughTheMessageOperationsExceptProtectedOnes)
{
    AddItemWithFindings(3);
    const std::string last = Ok({"messages", "--page", "9"});
    EXPECT_THAT(last, AllOf(HasSubstr("3\t未读\t\t"), HasSubstr("\ttitle 2\t"), HasSubstr("1/1页  每页:100/共:3条")));
    EXPECT_EQ(std::ranges::count(last, '\n'), 5); // header, 3 rows, paging bar
    const std::string json = Ok({"--json", "messages", "--item", "1", "--filter", "unread"});
    EXPECT_EQ(json.rfind(R"({"page":1,"pageCount":1,"totalCount":3,"pageSize":100,"unread":3,)", 0), 0u) << json;
    EXPECT_THAT(json, HasSubstr(R"("ID":3,"status":0)"));

    Ok({"mark", "read", "3", "2"});
    EXPECT_THAT(Run({"--json", "messages", "--filter", "read"}).out, HasSubstr(R"("totalCount":2,)"));
    Ok({"mark-all", "read", "--item", "1"});
    EXPECT_THAT(Run({"messages", "--filter", "unread"}).out, HasSubstr("0/0页  每页:100/共:0条"));
    Sql("update userdata set bCanChangeState=0 where id=3");
    auto refused = Run({"mark", "unread", "3", "2"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_THAT(refused.err, HasSubstr("注意: 3: 对不起,此类消息必须通过相应的业务软件进行处理"));
    EXPECT_THAT(Run({"messages", "--filter", "unread"}).out, HasSubstr("共:1条")); // 2 changed, 3 did not
    Sql("create trigger refuse before update on userdata begin select raise(abort, 'refused'); end; create trigger "
        "refuse_item before update on usermessagetype begin select raise(abort, 'refused'); end");
    EXPECT_EQ(Run({"mark", "unread", "1"}).status, 1); // a change the database refused is no success
    EXPECT_EQ(Run({"mark-all", "unread"}).status, 1);
    EXPECT_EQ(Run({"items", "set", "1", "--name", "b"}).status, 1);
    Sql("drop trigger refuse; drop trigger refuse_item");
    const std::string deleted = Ok({"delete", "1", "2"});
    EXPECT_THAT(deleted, HasSubstr("已删除\t2\ttitle 1\n"));
    EXPECT_EQ(std::ranges::count(deleted, '\n'), 2);
    EXPECT_THAT(Run({"messages"}).out, HasSubstr("共:1条"));
    EXPECT_THAT(Ok({"--json", "message", "3"}),
                AllOf(HasSubstr(R"("SourceInfo":"title 2")"), HasSubstr(R"("CategoryName":"网页监视")")));
    EXPECT_EQ(Ok({"--json", "undo"}), "{\"restored\":[1,2]}\n");
    EXPECT_THAT(Run({"messages", "--filter", "read"}).out, HasSubstr("共:2条")) << "back with their read state";
    EXPECT_EQ(Run({"undo"}).status, 1) << "nothing left to undo";
}

TEST_F(Cli, SpeaksEnglishInAnEnglishLocaleUnlessTheSettingSaysChinese)
{
    auto english = Environment();
    english["LC_ALL"] = "en_US.UTF-8";
    const auto unknown = [&] { return RunChild({WENDAR_CLI_PATH, "--home", home.path(), "frobnicate"}, english); };
    const ChildResult first = unknown();
    EXPECT_EQ(first.status, 2);
    EXPECT_EQ(first.err, "wendar-cli: Unknown command: frobnicate\n");
    Ok({"settings", "UiLanguage", "1"});
    EXPECT_EQ(unknown().err, "wendar-cli: 未知的命令: frobnicate\n");
}

TEST_F(Cli, MessagesAreSearchedAnOlderFileIndexedFirstAndAWebRecordShowsWhatChanged)
{
    AddItemWithFindings(0);
    Sql("insert into userdata (MessageTypeID, MessageCategory, SourceInfo, SourceLink, SourceContent) values "
        "(1, 2, '第一次', 'http://h/', '<p>我们明天开会。</p> price 100'), "
        "(1, 2, '更新了', 'http://h/', '<p>我们明天上午开会。</p>  price 120 C++ \"引号\"')");
    // An older file: the index has to catch up with both records first.
    Sql("update userdata_search_state set indexedTo = 0, indexTo = 2; "
        "insert into userdata_search (userdata_search) values ('delete-all')");
    const ChildResult found = Run({"messages", "--search", "开会"});
    EXPECT_EQ(found.status, 0) << found.err;
    EXPECT_THAT(found.err, AllOf(HasSubstr("正在建立搜索索引: 0%"), HasSubstr("正在建立搜索索引: 100%")));
    EXPECT_THAT(found.out, HasSubstr("共:2条"));
    EXPECT_TRUE(Run({"messages", "--search", "开会"}).err.empty()) << "indexed once";
    EXPECT_THAT(Ok({"--json", "messages", "--search", "上午 PRICE", "--filter", "unread"}),
                AllOf(HasSubstr(R"("totalCount":1,)"), HasSubstr(R"("ID":2,)")));
    EXPECT_THAT(Ok({"messages", "--search", "下午"}), HasSubstr("共:0条"));

    EXPECT_EQ(Ok({"message", "2", "--diff"}), "+ 上午\n- 100\n+ 120 C++ \"引号\"\n");
    EXPECT_EQ(Ok({"message", "--diff", "1"}), "+ 我们明天开会。 price 100\n");
    EXPECT_THAT(Ok({"--json", "message", "2", "--diff"}),
                AllOf(HasSubstr(R"({"id":2,"kind":"page","hasPrevious":true,"pieces":[)"),
                      HasSubstr(R"({"kind":"added","text":"上午"})")));
    EXPECT_EQ(Run({"message", "9", "--diff"}).status, 2);
}

TEST_F(Cli, BadInputExitsWithTwoAndChangesNothing)
{
    AddItemWithFindings(2);
    const std::string before = ReadFile(DatabasePath());
    std::istringstream lines(
        "frobnicate; items show 99; items set 1 --state yes; items set 1 --category 7; items set 1 --bogus x; "
        "items add --category 2; items delete x; items add --name p --category 3 --view 65536; "
        "items add --name n --category 1 --check-number -1; items set 1 --notify -2; messages --page two; "
        "messages --filter new; messages --item 42; message 99; mark read 1 99; mark maybe 1; delete 1 abc; "
        "settings UserType 3; settings nosuchkey 3; settings pagesize 0; check 77; watch --interval-seconds 0");
    for (std::string line; std::getline(lines, line, ';');) {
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
    EXPECT_EQ(ReadFile(DatabasePath()), before);
    EXPECT_FALSE(std::filesystem::exists(ProfilePath()));

    std::ofstream(DatabasePath(), std::ios::trunc) << "not a database";
    EXPECT_EQ(Run({"items"}).status, 2);
    EXPECT_EQ(ReadFile(DatabasePath()), "not a database");
}

TEST_F(Cli, SettingsAndPresetsAreShownAndSettingsWritten)
{
    EXPECT_EQ(Run({"settings"}).out,
              "pagesize\t100\nenableAutoCheck\t1\nAutoCheckInterval\t15\nEnableSoundNotify\t1\n"
              "SplitterWindowType\t0\nAutoMarkRead\t2\nenableAutoRun\t1\nUserType\t0\nParallelChecks\t32\n"
              "PerHostChecks\t4\nFailuresBeforeAlert\t3\nUiLanguage\t0\n");
    Ok({"settings", "AutoCheckInterval", "5"});
    Ok({"settings", "ParallelChecks", "1"});
    // Out of bounds: nothing changes.
    for (const auto& [key, value] :
         {std::pair{"ParallelChecks", "0"}, std::pair{"pagesize", "9"}, std::pair{"pagesize", "1001"},
          std::pair{"AutoCheckInterval", "1441"}, std::pair{"AutoMarkRead", "-1"}, std::pair{"AutoMarkRead", "3601"}}) {
        EXPECT_EQ(Run({"settings", key, value}).status, 2) << key << " " << value;
    }
    Ok({"settings", "AutoMarkRead", "0"});
    EXPECT_THAT(Run({"--json", "settings"}).out, HasSubstr(R"("AutoCheckInterval":5)"));
    EXPECT_THAT(ReadFile(ProfilePath()),
                AllOf(HasSubstr("AutoCheckInterval=5"), HasSubstr("ParallelChecks=1"), HasSubstr("pagesize=100"),
                      HasSubstr("AutoMarkRead=0"), Not(HasSubstr("UserType"))));

    // A profile that cannot be written is a failure, not a success.
    std::filesystem::remove_all(config.path() + "Local AppWizard-Generated Applications");
    std::ofstream(config.path() + "Local AppWizard-Generated Applications") << "a file";
    EXPECT_EQ(Run({"settings", "pagesize", "50"}).status, 1);

    std::filesystem::copy_file(std::string(WENDAR_RUNTIME_DIR) + "messagetype.dat", home.path() + "messagetype.dat");
    // Every kind of preset is the runtime tree's test; the command shows them with their ranges.
    EXPECT_THAT(Ok({"--json", "presets"}), AllOf(HasSubstr("\"MessageCategory\":4"), HasSubstr("\"excludeFrom\"")));
    EXPECT_THAT(Run({"presets"}).out, HasSubstr("编号\t类型\t名称"));
}

// The watch's runs are the HealthCli tests'.
TEST_F(Cli, CheckTellsTheRunsResultAndFindingsAndAFailedItemInItsExitStatus)
{
    AddItem("无事", "5");
    EXPECT_THAT(Ok({"check", "--all"}), HasSubstr("全部检查完毕！\n检查结果:0\n新消息:0条\n"));
    EXPECT_THAT(Ok({"--json", "check", "1"}), HasSubstr(R"({"result":0,"stored":0,)"));
    AddItem("站", "2", SetPage("/cli-check.htm", "<p>news</p>"));
    EXPECT_THAT(Ok({"check", "2"}), HasSubstr("新消息:1条\n"));
    // The finding waited for the search index only until the run had ended.
    EXPECT_EQ(Number("select count(*) from userdata_search_state where indexedTo = indexTo"), 1);
    EXPECT_EQ(Number("select count(*) from userdata_search"), 1);
    EXPECT_THAT(Ok({"check", "2"}), HasSubstr("新消息:0条\n")); // a run's own findings, not the item's

    // A database item without a view cannot be checked: the run ends with status 1 and says so.
    AddItem("坏库", "1", kBrokenDatabase);
    EXPECT_THAT(Out(1, {"check", "--all"}), HasSubstr("检查出错:1项"));
    EXPECT_THAT(Out(1, {"--json", "check", "3"}), HasSubstr(R"("errors":1)"));
}

TEST_F(Cli, PasswordsAreMaskedInEveryOutputUnlessAskedFor)
{
    Ok({"items", "add", "--name", "库", "--category", "1", "--password", "s3cret", "--address",
        "Driver={PostgreSQL Unicode};Server=127.0.0.1;Uid=u; PWD={a;b}s3cret;Database=d"});
    AddItem("站", "3", "ftp://user:s3cret@127.0.0.1:21/pub/");
    Sql("insert into userdata (MessageTypeID, status, SourceInfo) values (1, 0, 't')");
    const std::string masked = "Driver={PostgreSQL Unicode};Server=127.0.0.1;Uid=u; PWD=******;Database=d";
    using Words = std::vector<std::string>;
    for (const Words& command :
         {Words{"items"}, Words{"--json", "items"}, Words{"items", "show", "1"}, Words{"--json", "items", "show", "1"},
          Words{"items", "show", "2"}, Words{"--json", "message", "1"}}) {
        EXPECT_THAT(Ok(command),
                    AllOf(Not(HasSubstr("s3cret")),
                          testing::AnyOf(HasSubstr(masked), HasSubstr("ftp://user:******@127.0.0.1:21/pub/"))))
            << command.back();
    }
    EXPECT_THAT(Ok({"items", "show", "1"}), HasSubstr("\nPassword\t******\n"));
    EXPECT_THAT(Ok({"--json", "--show-password", "items", "show", "1"}),
                AllOf(HasSubstr(R"("Password":"s3cret")"), HasSubstr("PWD={a;b}s3cret;")));
    EXPECT_THAT(Ok({"items", "--show-password"}), HasSubstr("ftp://user:s3cret@127.0.0.1:21/pub/"));

    // Only the password parts change.
    Sql("delete from usermessagetype");
    const std::pair<const char*, const char*> addresses[] = {
        {"DSN=x; Password = s3cret ;UID=u", "DSN=x; Password =******;UID=u"},
        {"Driver=SQLite3;Database=/tmp/pwd.db", "Driver=SQLite3;Database=/tmp/pwd.db"},
        {"ftp://anonymous@127.0.0.1/pub/", "ftp://anonymous@127.0.0.1/pub/"},
        {"http://127.0.0.1/a:b@c?pwd=1", "http://127.0.0.1/a:b@c?pwd=1"},
    };
    for (const auto& [address, shownAs] : addresses) {
        AddItem("x", "2", address);
        EXPECT_THAT(Ok({"items"}), HasSubstr(std::string("\t") + shownAs + "\t")) << address;
    }
}

TEST_F(Cli, VersionAndHelpOfBothProgramsAndTheDesktopProgramWithoutADisplay)
{
    const std::string version = Ok({"--version"});
    EXPECT_EQ(version.rfind("wendar-cli ", 0), 0u) << version;
    EXPECT_THAT(Ok({"--help"}),
                AllOf(HasSubstr("--show-password"), HasSubstr("--interval-minutes (CheckInterval"),
                      HasSubstr("AutoCheckInterval"), HasSubstr("--version"), HasSubstr("items import")));
#ifdef WENDAR_GUI_PATH
    // The desktop program answers both without a display, with the same version; started without
    // one it says so in one line.
    const std::map<std::string, std::string> noDisplay = {
        {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}, {"XDG_CONFIG_HOME", config.path()}};
    const ChildResult guiVersion = RunChild({WENDAR_GUI_PATH, "--version"}, noDisplay);
    EXPECT_EQ(guiVersion.status, 0) << guiVersion.err;
    EXPECT_EQ(guiVersion.out, "wendar " + version.substr(std::string("wendar-cli ").size()));
    EXPECT_THAT(RunChild({WENDAR_GUI_PATH, "--help"}, noDisplay).out, HasSubstr("--home DIR"));
    const ChildResult started = RunChild({WENDAR_GUI_PATH, "--home", home.path()}, noDisplay);
    EXPECT_EQ(started.status, 1);
    EXPECT_EQ(std::count(started.err.begin(), started.err.end(), '\n'), 1) << started.err;
    EXPECT_THAT(started.err, HasSubstr("DISPLAY"));
#endif
}

TEST_F(Cli, AnEarlierBuildsStoreBesideTheProgramIsMovedOnceWithANotice)
{
    const std::string bin = home.path() + "build/bin/";
    std::filesystem::create_directories(bin);
    const std::string cli = bin + "wendar-cli";
    std::filesystem::copy_file(WENDAR_CLI_PATH, cli);
    auto env = Environment();
    env["XDG_DATA_HOME"] = home.path() + "xdg";
    // What an earlier build did: the store in the executable's folder.
    ASSERT_EQ(RunChild({cli, "--home", bin, "items", "add", "--name", "旧项目", "--category", "5"}, env).status, 0);
    const ChildResult first = RunChild({cli, "items"}, env);
    EXPECT_THAT(first.out, HasSubstr("\t旧项目\t"));
    EXPECT_THAT(first.err,
                HasSubstr("已把旧的数据库 " + bin + "message.dat 移到 " + home.path() + "xdg/wendar/message.dat"));
    EXPECT_FALSE(std::filesystem::exists(bin + "message.dat"));
    EXPECT_EQ(RunChild({cli, "items"}, env).err, "") << "moved once";
}
