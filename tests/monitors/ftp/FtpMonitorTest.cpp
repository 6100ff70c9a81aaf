#include "monitors/FtpMonitor.h"

#include "FtpTestEnvironment.h"
#include "app/CRunState.h"
#include "app/CheckContext.h"
#include "monitors/CFtpClient.h"
#include "support/FtpScriptedServer.h"
#include "support/TestStore.h"

#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

const std::string kName = "产品发布";
const std::string kPrefix = "正在检查" + kName;

// One FTP check item in a fresh store, checked against a directory of its own on the real server.
class FtpMonitorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_dirPath = FtpTestEnvironment::FreshDirectory(m_local);
        m_run.SetStatusListener([this](const std::string& text) {
            m_statuses.push_back(text);
            if (!m_stopAtStatus.empty() && text == m_stopAtStatus) {
                m_run.RequestStop();
            }
        });
    }

    MessageTypeInfo AddItem(const std::string& user = "", const std::string& password = "")
    {
        MessageTypeInfo item;
        item.MessageCategory = kCategoryFtp;
        item.MessageTypeName = kName;
        item.connAddress = "ftp://127.0.0.1:" + std::to_string(FtpTestEnvironment::Server().port()) + m_dirPath;
        item.UserName = user;
        item.Password = password;
        return m_store.AddItem(item);
    }

    void WriteFile(const std::string& name, const std::string& content, const std::string& utc)
    {
        std::ofstream(m_local + name, std::ios::binary) << content;
        SetModificationTimeUtc(m_local + name, utc);
    }

    int Check(MessageTypeInfo& item, const FtpClientOptions& options = FtpClientOptions{})
    {
        m_statuses.clear();
        CheckContext context{m_store.connection(), m_run, m_store.appDir()};
        return CheckFtpItemWithOptions(context, item, options);
    }

    std::string BaseUrl() const
    {
        return "ftp://127.0.0.1:" + std::to_string(FtpTestEnvironment::Server().port()) + m_dirPath;
    }

    TestStore m_store;
    CRunState m_run;
    std::vector<std::string> m_statuses;
    std::string m_stopAtStatus;
    std::string m_dirPath;
    std::string m_local;
};

TEST_F(FtpMonitorTest, FirstCheckStoresEveryEntryAndASecondCheckNothing)
{
    WriteFile("one.txt", "1", "2024-03-05 14:07:33");
    WriteFile("two.txt", "22", "2024-03-05 14:08:00");
    WriteFile("three.txt", "333", "2024-03-05 14:09:59");
    std::filesystem::create_directory(m_local + "folder");
    SetModificationTimeUtc(m_local + "folder", "2023-12-31 20:00:00");
    MessageTypeInfo item = AddItem();

    EXPECT_EQ(Check(item), 1);
    EXPECT_EQ(item.m_nNewCount, 4);
    EXPECT_THAT(m_statuses, ElementsAre(kPrefix + "->连接服务器", kPrefix + "->正在连接ＦＴＰ服务器",
                                        kPrefix + "->正在读取目录", kPrefix + "->正在检索文件", kName + "->检查完毕"));
    auto messages = m_store.Messages(item.messagetypeid);
    ASSERT_EQ(messages.size(), 4u);
    std::sort(messages.begin(), messages.end(), [](auto& a, auto& b) { return a.SourceInfo < b.SourceInfo; });
    const MessageInfo& folder = messages[0];
    EXPECT_EQ(folder.SourceInfo, "folder");
    EXPECT_EQ(folder.SourceDate, "2024年01月01日-04:00"); // UTC+8
    EXPECT_THAT(folder.SourceContent, HasSubstr("文件属性：目录"));
    const MessageInfo& one = messages[1];
    EXPECT_EQ(one.SourceInfo, "one.txt");
    EXPECT_EQ(one.SourceFromName, "检查软件");
    EXPECT_EQ(one.SourceLink, BaseUrl() + "one.txt");
    EXPECT_EQ(one.SourceContent, "FTP<a href=" + BaseUrl() + "  target='_blank'>(" + kName +
                                     ")</a>中下面的文件或者文件夹发生了变化<br>文件名称：<a href=" + BaseUrl() +
                                     "one.txt  target='_blank'>one.txt</a><br>修改日期：2024年03月05日-22:07<br>"
                                     "文件大小：1<br>文件属性：文件");
    EXPECT_EQ(one.MessageCategory, kCategoryFtp);
    EXPECT_EQ(one.status, 0);

    EXPECT_EQ(Check(item), 0);
    EXPECT_EQ(item.m_nNewCount, 4);
    EXPECT_EQ(m_store.Messages(item.messagetypeid).size(), 4u);
    EXPECT_EQ(m_statuses.back(), kName + "->检查完毕");
}

TEST_F(FtpMonitorTest, OnlyANewModificationMinuteIsAChange)
{
    WriteFile("a.txt", "a", "2024-03-05 14:07:10");
    WriteFile("b.txt", "b", "2024-03-05 14:07:10");
    WriteFile("c.txt", "c", "2024-03-05 14:07:10");
    MessageTypeInfo item = AddItem();
    ASSERT_EQ(Check(item), 1);

    WriteFile("a.txt", "a", "2024-03-05 14:08:00");            // next minute
    WriteFile("b.txt", "b", "2024-03-05 14:07:59");            // same minute
    WriteFile("c.txt", "c grew a lot", "2024-03-05 14:07:10"); // size only
    EXPECT_EQ(Check(item), 1);
    const auto messages = m_store.Messages(item.messagetypeid);
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(messages[3].SourceInfo, "a.txt");
    EXPECT_EQ(messages[3].SourceDate, "2024年03月05日-22:08");

    // Back to the old time: it differs from the newest stored row, so it is new again.
    WriteFile("a.txt", "a", "2024-03-05 14:07:10");
    EXPECT_EQ(Check(item), 1);
    EXPECT_EQ(m_store.Messages(item.messagetypeid).size(), 5u);
}

TEST_F(FtpMonitorTest, AnonymousLinksCarryNoCredentialsAndUserLinksCarryThem)
{
    WriteFile("f.txt", "x", "2024-03-05 14:07:00");
    MessageTypeInfo anonymous = AddItem();
    ASSERT_EQ(Check(anonymous), 1);
    EXPECT_EQ(m_store.Messages(anonymous.messagetypeid).at(0).SourceLink, BaseUrl() + "f.txt");
    EXPECT_THAT(FtpTestEnvironment::Server().log(), HasSubstr("USER 'anonymous' logged in"));

    MessageTypeInfo user = AddItem(FtpServerProcess::kUser, FtpServerProcess::kPassword);
    ASSERT_EQ(Check(user), 1);
    const std::string expected =
        "ftp://tester:p%40ss%20word@127.0.0.1:" + std::to_string(FtpTestEnvironment::Server().port()) + m_dirPath +
        "f.txt";
    const MessageInfo stored = m_store.Messages(user.messagetypeid).at(0);
    EXPECT_EQ(stored.SourceLink, expected);
    EXPECT_THAT(stored.SourceContent, HasSubstr("<a href=" + expected + "  target='_blank'>f.txt</a>"));
}

TEST_F(FtpMonitorTest, TheViewNamePortWinsOverTheAddress)
{
    WriteFile("f.txt", "x", "2024-03-05 14:07:00");
    MessageTypeInfo item = AddItem();
    item.connAddress = "ftp://127.0.0.1:1" + m_dirPath;
    item.ViewName = std::to_string(FtpTestEnvironment::Server().port());
    EXPECT_EQ(Check(item), 1) << m_run.GetStatusText();

    // 0 means port 21, where no test server listens, whatever the address says.
    item.connAddress = BaseUrl();
    item.ViewName = "0";
    EXPECT_EQ(Check(item), 0);
    EXPECT_THAT(m_run.GetStatusText(), StartsWith("检查" + kName + " 时发生意外错误:"));
}

TEST_F(FtpMonitorTest, ARefusedLoginEndsWithTheErrorText)
{
    MessageTypeInfo item = AddItem(FtpServerProcess::kUser, "wrong");
    EXPECT_EQ(Check(item), 0);
    EXPECT_THAT(m_run.GetStatusText(), StartsWith("检查" + kName + " 时发生意外错误:"));
    EXPECT_THAT(m_run.GetStatusText(), HasSubstr("530"));
    EXPECT_EQ(m_statuses.size(), 2u); // the session step, then the error
}

TEST_F(FtpMonitorTest, AMissingDirectoryIsAnErrorNotTheLoginDirectory)
{
    WriteFile("f.txt", "x", "2024-03-05 14:07:00");
    MessageTypeInfo item = AddItem();
    item.connAddress = BaseUrl() + "missing/";
    EXPECT_EQ(Check(item), 0);
    EXPECT_THAT(m_run.GetStatusText(), StartsWith("检查" + kName + " 时发生意外错误:"));
    EXPECT_THAT(m_run.GetStatusText(), HasSubstr("550"));
    EXPECT_TRUE(m_store.Messages(item.messagetypeid).empty());
}

TEST_F(FtpMonitorTest, AnEmptyDirectoryEndsNormallyWithNothing)
{
    MessageTypeInfo item = AddItem();
    EXPECT_EQ(Check(item), 0);
    EXPECT_EQ(m_run.GetStatusText(), kName + "->检查完毕");
}

TEST_F(FtpMonitorTest, AwkwardNamesAreStoredOnceAndEscaped)
{
    WriteFile("it's.txt", "q", "2024-03-05 14:07:00");
    WriteFile("a <b> & \"c\".txt", "h", "2024-03-05 14:07:00");
    WriteFile("中文 名.txt", "z", "2024-03-05 14:07:00");
    MessageTypeInfo item = AddItem();
    ASSERT_EQ(Check(item), 1);
    EXPECT_EQ(Check(item), 0) << "a name with a quote must be found by the duplicate test";
    auto messages = m_store.Messages(item.messagetypeid);
    ASSERT_EQ(messages.size(), 3u);
    std::sort(messages.begin(), messages.end(), [](auto& a, auto& b) { return a.SourceInfo < b.SourceInfo; });
    EXPECT_EQ(messages[0].SourceInfo, "a <b> & \"c\".txt");
    EXPECT_EQ(messages[0].SourceLink, BaseUrl() + "a%20%3Cb%3E%20%26%20%22c%22.txt");
    EXPECT_THAT(messages[0].SourceContent, HasSubstr("target='_blank'>a &lt;b&gt; &amp; &quot;c&quot;.txt</a>"));
    EXPECT_EQ(messages[1].SourceInfo, "it's.txt");
    EXPECT_EQ(messages[1].SourceLink, BaseUrl() + "it%27s.txt");
    EXPECT_EQ(messages[2].SourceInfo, "中文 名.txt");
}

TEST_F(FtpMonitorTest, AStopRequestDuringTheListingDoesNotEndIt)
{
    WriteFile("a.txt", "a", "2024-03-05 14:07:00");
    WriteFile("b.txt", "b", "2024-03-05 14:07:00");
    MessageTypeInfo item = AddItem();
    m_stopAtStatus = kPrefix + "->正在检索文件";
    EXPECT_EQ(Check(item), 1);
    EXPECT_TRUE(m_run.IsStopRequested());
    EXPECT_EQ(m_store.Messages(item.messagetypeid).size(), 2u);
    EXPECT_EQ(m_run.GetStatusText(), kName + "->检查完毕");
}

TEST_F(FtpMonitorTest, AStopRequestBeforeTheListingEndsTheCheck)
{
    WriteFile("a.txt", "a", "2024-03-05 14:07:00");
    MessageTypeInfo item = AddItem();
    m_stopAtStatus = kPrefix + "->正在连接ＦＴＰ服务器";
    EXPECT_EQ(Check(item), 0);
    EXPECT_EQ(m_run.GetStatusText(), "检查" + kName + " 时意外停止");
    EXPECT_TRUE(m_store.Messages(item.messagetypeid).empty());
}

TEST_F(FtpMonitorTest, AStoppedRunOrADisabledItemIsNotChecked)
{
    WriteFile("a.txt", "a", "2024-03-05 14:07:00");
    MessageTypeInfo item = AddItem();
    item.state = 0;
    EXPECT_EQ(Check(item), 0);
    item.state = 1;
    m_run.RequestStop();
    EXPECT_EQ(Check(item), 0);
    EXPECT_TRUE(m_statuses.empty());
    EXPECT_TRUE(m_store.Messages(item.messagetypeid).empty());
}

// Against the scripted server: what a real one will not do on demand.
class FtpMonitorScriptedTest : public ::testing::Test
{
protected:
    int Check(const FtpScriptedServer& server, MessageTypeInfo& item)
    {
        item.MessageCategory = kCategoryFtp;
        item.MessageTypeName = kName;
        item.UserName = "tester";
        item.Password = "secret";
        item.connAddress = "ftp://127.0.0.1:" + std::to_string(server.port()) + "/pub/";
        item = m_store.AddItem(item);
        FtpClientOptions options;
        options.connectTimeoutSeconds = 2;
        options.stallTimeoutSeconds = 2;
        CheckContext context{m_store.connection(), m_run, m_store.appDir()};
        return CheckFtpItemWithOptions(context, item, options);
    }

    TestStore m_store;
    CRunState m_run;
};

TEST_F(FtpMonitorScriptedTest, AGbkNameIsStoredInUtf8AndLinkedWithTheServersBytes)
{
    FtpScriptedServer::Script script;
    script.directories = {"/pub"};
    script.mlsdListing = "type=file;modify=20240305140733;size=3; \xD6\xD0\xCE\xC4.txt\r\n";
    FtpScriptedServer server(script);
    MessageTypeInfo item;
    EXPECT_EQ(Check(server, item), 1) << m_run.GetStatusText();
    const auto messages = m_store.Messages(item.messagetypeid);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].SourceInfo, "中文.txt");
    EXPECT_THAT(messages[0].SourceLink, ::testing::EndsWith("/pub/%D6%D0%CE%C4.txt"));
    EXPECT_THAT(messages[0].SourceContent, HasSubstr(">中文.txt</a>"));
}

TEST_F(FtpMonitorScriptedTest, AServerThatStopsAnsweringEndsTheCheckWithAnError)
{
    FtpScriptedServer::Script script;
    script.directories = {"/pub"};
    script.silentAfter = "CWD";
    FtpScriptedServer server(script);
    MessageTypeInfo item;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Check(server, item), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(6));
    EXPECT_THAT(m_run.GetStatusText(), StartsWith("检查" + kName + " 时发生意外错误:"));
}

} // namespace
