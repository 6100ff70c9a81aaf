#include "monitors/ftp/FtpAddress.h"
#include "monitors/ftp/FtpNotice.h"
#include "util/TextEncoding.h"

#include <gtest/gtest.h>

namespace {

FtpAddress Parse(const std::string& url, const std::string& portOverride = {})
{
    FtpAddress address;
    std::string error;
    EXPECT_TRUE(ParseFtpAddress(url, portOverride, address, error)) << url << ": " << error;
    return address;
}

// The view name's port, when it has one, replaces the address's: its low 16 bits, 0 giving 21.
TEST(FtpAddress, SplitsServerPortAndDirectoryTakesTheViewNamesPortAndRejectsWhatIsNoFtpAddress)
{
    using Parts = std::tuple<std::string, int, std::string>;
    const auto parts = [](const FtpAddress& address) { return Parts{address.host, address.port, address.path}; };
    EXPECT_EQ(parts(Parse("ftp://files.example.com/pub/docs/")), Parts("files.example.com", 21, "/pub/docs/"));
    // Decoded, and always a directory.
    EXPECT_EQ(parts(Parse("ftp://127.0.0.1:2100/pub%20lic/%E4%B8%AD")), Parts("127.0.0.1", 2100, "/pub lic/中/"));
    EXPECT_EQ(Parse("ftp://host").path, "/");
    EXPECT_EQ(Parse("ftp://[::1]:21/x/").host, "[::1]");
    EXPECT_EQ(Parse("ftp://host/my dir/").path, "/my dir/"); // typed by hand: a blank is taken as it is
    const std::pair<const char*, int> ports[] = {
        {"2121", 2121},       {"0", 21},      {"65536", 21}, // low 16 bits are 0
        {" 2121 port", 2121}, {"none", 2100}, {"", 2100},    {"7766279631452241919", 7766279631452241919ull % 65536},
    };
    for (const auto& [viewName, port] : ports) {
        EXPECT_EQ(Parse("ftp://host:2100/", viewName).port, port) << '"' << viewName << '"';
    }

    FtpAddress address;
    std::string error;
    EXPECT_FALSE(ParseFtpAddress("http://host/", "", address, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(ParseFtpAddress("not a url", "", address, error));
    EXPECT_FALSE(ParseFtpAddress("ftp://host/a%00b/", "", address, error));
}

// Links and the notice: credentials and names encoded so unquoted hrefs stay whole, names escaped.
TEST(FtpLinks, CredentialsAndNamesAreEncodedSoUnquotedHrefsStayWholeAndTheNoticeEscapesNames)
{
    const FtpAddress address = Parse("ftp://host/pub/");
    EXPECT_EQ(FtpDirectoryLink(address, "", "x"), "ftp://host/pub/"); // anonymous: no credentials
    EXPECT_EQ(FtpDirectoryLink(address, "me@home", "p:w d"), "ftp://me%40home:p%3Aw%20d@host/pub/");
    // A port other than 21 belongs in the link, or the link would reach another server.
    EXPECT_EQ(FtpDirectoryLink(Parse("ftp://host/pub/", "2121"), "", ""), "ftp://host:2121/pub/");

    const std::string dir = FtpDirectoryLink(Parse("ftp://host/my dir/"), "", "");
    EXPECT_EQ(dir, "ftp://host/my%20dir/");
    EXPECT_EQ(FtpEntryLink(dir, "it's a \"file\" <x>#1?.txt"),
              "ftp://host/my%20dir/it%27s%20a%20%22file%22%20%3Cx%3E%231%3F.txt");
    EXPECT_EQ(FtpEntryLink(dir, "中"), "ftp://host/my%20dir/%E4%B8%AD");

    // The monitor test reads a whole notice with its date.
    const FtpEntry entry{"a<b>&'c\".txt", true, -1, FtpTimestamp{2024, 3, 5, 22, 7, 33}};
    const std::string html = FtpNoticeHtml("<Item>", "ftp://h/d/", "ftp://h/d/a", entry, "");
    EXPECT_NE(html.find("(&lt;Item&gt;)</a>"), std::string::npos);
    EXPECT_NE(html.find(">a&lt;b&gt;&amp;&#39;c&quot;.txt</a>"), std::string::npos);
    EXPECT_EQ(FtpFindingDate(std::nullopt), "");
}

TEST(FtpNames, GbkNamesAreShownInUtf8AndBrokenBytesReplaced)
{
    // UTF-8 and GBK names are read in the monitor test.
    EXPECT_EQ(DisplayText("a\xFF"), "a\xEF\xBF\xBD"); // neither UTF-8 nor GB18030
    EXPECT_TRUE(IsValidUtf8(DisplayText("\xC0\xAF\xED\xA0\x80\xF4\x90\x80\x80")));
    EXPECT_FALSE(IsValidUtf8("\xC0\xAF"));     // overlong '/'
    EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80")); // surrogate
}

} // namespace
