// The pure text routines of the FTP monitor: addresses, links, the notice, names and listings.
#include "monitors/ftp/CListParser.h"
#include "monitors/ftp/CMlsdParser.h"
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

// The reference "now" for year inference: 2026-12-06 14:20 (local).
constexpr FtpTimestamp kNow{2026, 12, 6, 14, 20, 0};

struct Case
{
    const char* line;
    FtpEntry expected;
};

FtpEntry File(const char* name, std::int64_t size, FtpTimestamp time, bool directory = false)
{
    return FtpEntry{name, directory, size, time};
}

TEST(ListParser, ReadsUnixAndDosLinesAndListingsAndSkipsTheRest)
{
    const Case cases[] = {
        {"-rw-r--r--   1 owner    group        1234 Mar  5 14:07 report.txt",
         File("report.txt", 1234, {2026, 3, 5, 14, 7})},
        {"drwxr-xr-x   2 owner    group        4096 Nov 30  2023 archive", File("archive", 4096, {2023, 11, 30}, true)},
        // Later in the year than now: last year's; up to a day ahead (a server in a zone ahead) stays this year.
        {"-rw-r--r-- 1 o g 10 Dec 25 09:00 gift.txt", File("gift.txt", 10, {2025, 12, 25, 9, 0})},
        {"-rw-r--r-- 1 o g 10 Dec  6 23:59 fresh.txt", File("fresh.txt", 10, {2026, 12, 6, 23, 59})},
        {"-rw-r--r-- 1 o g 10 Dec  8 00:00 tomorrow.txt", File("tomorrow.txt", 10, {2025, 12, 8, 0, 0})},
        // Blanks inside, before and after a name belong to it.
        {"-rw-r--r-- 1 o g 7 Jan  1  2024 two  blanks ", File("two  blanks ", 7, {2024, 1, 1})},
        {"-rw-r--r-- 1 o g 7 Jan  1  2024  leading", File(" leading", 7, {2024, 1, 1})},
        {"lrwxrwxrwx 1 o g 11 Feb  2 10:30 current -> releases/v2", File("current", 11, {2026, 2, 2, 10, 30})},
        // No group column, numeric owner, lower-case month.
        {"-rw-r--r-- 1 1000 99 jun 15 2022 x.bin", File("x.bin", 99, {2022, 6, 15})},
        {"drwxr-xr-x+  3 owner group 4096 Oct 10 08:05 acl dir", File("acl dir", 4096, {2026, 10, 10, 8, 5}, true)},
        {"-rw-r--r-- 1 o g 99999999999999 Mar 5 14:07 huge", File("huge", 99999999999999, {2026, 3, 5, 14, 7})},
        {"03-05-24  02:07PM       <DIR>          My Documents", File("My Documents", 0, {2024, 3, 5, 14, 7}, true)},
        {"03-05-24  12:30AM                 1234 early.txt", File("early.txt", 1234, {2024, 3, 5, 0, 30})},
        {"11-20-98  12:05PM                   17 noon.txt", File("noon.txt", 17, {1998, 11, 20, 12, 5})},
        {"03-05-2024  14:07                 512 iis 24h.log", File("iis 24h.log", 512, {2024, 3, 5, 14, 7})},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CListParser(kNow).ParseLine(c.line), c.expected) << '"' << c.line << '"';
    }
    // No name, no such day, hour or month, a slash in the name; DOS lines with a bad month, hour,
    // size or separator.
    for (const char* skipped :
         {"total 12", "", "-rw-r--r-- 1 o g 3 Mar 5 14:07", "-rw-r--r-- 1 o g 3 Feb 30 2024 bad",
          "-rw-r--r-- 1 o g 3 Mar 5 25:07 bad", "-rw-r--r-- 1 o g 3 Foo 5 14:07 bad",
          "-rw-r--r-- 1 o g 3 Mar 5 14:07 a/b", "13-05-24  02:07PM  12 bad-month", "03-05-24  13:07PM  12 bad-hour",
          "03-05-24  02:07PM  -12 bad-size", "03/05/24  02:07PM  12 slashes"}) {
        EXPECT_EQ(CListParser(kNow).ParseLine(skipped), std::nullopt) << '"' << skipped << '"';
    }
    // 2027 has no 29 February; the entry is from 2024.
    EXPECT_EQ(CListParser({2027, 3, 1, 12}).ParseLine("-rw-r--r-- 1 o g 1 Feb 29 10:00 leap")->lastWrite->year, 2024);

    const auto entries = CListParser(kNow).Parse("total 8\r\ndrwxr-xr-x 2 o g 4096 Mar  5 14:07 .\r\n"
                                                 "-rw-r--r-- 1 o g    3 Mar  5 14:07 a\ngarbage\n"
                                                 "-rw-r--r-- 1 o g    4 Mar  5 14:08 b"); // mixed line ends
    ASSERT_EQ(entries.size(), 3u); // "." is an entry here; the monitor skips it
    EXPECT_EQ(entries[1].name, "a");
    EXPECT_EQ(entries[2], File("b", 4, {2026, 3, 5, 14, 8}));
}

TEST(MlsdParser, ReadsFactsInAnyOrderAndCaseInLocalTimeAndSkipsTheRest)
{
    const Case cases[] = {
        {"modify=20240305140733;perm=radfwMT;size=3;type=file;unique=fe; a b.txt",
         File("a b.txt", 3, {2024, 3, 5, 22, 7, 33})}, // UTC to UTC+8
        {"Type=DIR;Sizd=4096;Modify=20241231200000.123; dir;with;semis",
         File("dir;with;semis", 4096, {2025, 1, 1, 4, 0, 0}, true)},
        {"type=OS.unix=slink:/x;modify=20240101000000; link", File("link", 0, {2024, 1, 1, 8, 0, 0})},
        {"type=file;modify=20241340000000;size=-5; odd", FtpEntry{"odd", false, 0, std::nullopt}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CMlsdParser::ParseLine(c.line), c.expected) << '"' << c.line << '"';
    }
    // The directory itself and its parent, no facts, no name, a slash in the name, a LIST line.
    for (const char* skipped :
         {"type=cdir;modify=20240305140733; /pub", "type=pdir;modify=20240305140733; ..", "no facts here",
          "type=file;size=1;", "type=file; a/b", "-rw-r--r-- 1 o g 3 Mar 5 14:07 a"}) {
        EXPECT_EQ(CMlsdParser::ParseLine(skipped), std::nullopt) << '"' << skipped << '"';
    }
    const auto entries = CMlsdParser::Parse("type=cdir;modify=20240305140733; .\n"
                                            "type=file;modify=20240305140733;size=1; one\n"
                                            "type=dir;modify=20240305140733; two\r\n");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "one");
    EXPECT_EQ(entries[1], File("two", 0, {2024, 3, 5, 22, 7, 33}, true));
}

} // namespace
