// Tests of the tokenizer: white space, comments, delimiters, long runs and buffer borders.
#include "base/PSLoadFacade.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Load.h"

namespace {

std::vector<std::string> Tokens(const std::string& data)
{
    StrLoad load;
    // The size is passed explicitly, so a zero byte inside data reaches the tokenizer instead of
    // ending the input.
    load.Open(data.data(), static_cast<int64_t>(data.size()));
    PSLoadFacade facade(&load);
    std::vector<std::string> tokens;
    char buffer[PSLoadFacade::kTokenSize];
    // GetToken reuses the one buffer, so each token is copied into the list before the next call.
    // A null return at the end of data stops the loop.
    while (facade.GetToken(buffer))
        tokens.emplace_back(buffer);
    return tokens;
}

using TokenList = std::vector<std::string>;

} // namespace

TEST(PSLoadFacade, SplitsPdfSyntaxIntoTokens)
{
    struct Case {
        std::string data;
        TokenList tokens;
    };
    // The literal with the zero byte is split because \034 would be a single octal escape, and it
    // is given length 5 because conversion from a plain literal stops at the zero.
    const Case cases[] = {
        {"  %c\n/Type 12", {"/", "Type", "12"}},
        {"<</A 1>>", {"<", "<", "/", "A", "1", ">", ">"}},
        {"abc%comment to the end", {"abc"}},
        {std::string("12\0" "34", 5), {"12", "34"}},
        {"[1 2.5]{x}(s)", {"[", "1", "2.5", "]", "{", "x", "}", "(", "s", ")"}},
        {"a\tb\fc\rd\ne", {"a", "b", "c", "d", "e"}},
        {"%only a comment\r\n%and another", {}},
        {"", {}},
        {"1 0 R%x\nendobj", {"1", "0", "R", "endobj"}},
        // Bytes above 0x7F are regular: 0xFF is no end of data.
        {"\xff\xfe \xa0", {"\xff\xfe", "\xa0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.data));
        EXPECT_EQ(Tokens(c.data), c.tokens);
    }
}

TEST(PSLoadFacade, CutsLongRunsAfter255Bytes)
{
    std::string run(300, 'x');
    // The 300 bytes come back as 255 and 45: the cut loses no byte and needs no white space
    // between the two tokens.
    TokenList tokens = Tokens(run + " y");
    ASSERT_EQ(tokens.size(), 3u);
    EXPECT_EQ(tokens[0], std::string(255, 'x'));
    EXPECT_EQ(tokens[1], std::string(45, 'x'));
    EXPECT_EQ(tokens[2], "y");
}

TEST(PSLoadFacade, LeavesTheByteThatEndsATokenUnread)
{
    const std::string data = "abc(x) def%c\n";
    StrLoad load;
    load.Open(data.data(), static_cast<int64_t>(data.size()));
    PSLoadFacade facade(&load);
    char token[PSLoadFacade::kTokenSize];
    ASSERT_NE(facade.GetToken(token), nullptr);
    // This takes '(' straight from the stream, so the next token is "x". The two calls after that
    // return ")" and "def".
    EXPECT_EQ(load.Get(), '(');
    ASSERT_NE(facade.GetToken(token), nullptr);
    EXPECT_STREQ(token, "x");
    ASSERT_NE(facade.GetToken(token), nullptr);
    ASSERT_NE(facade.GetToken(token), nullptr);
    EXPECT_STREQ(token, "def");
    EXPECT_EQ(load.Peek(), '%');
    // The count covers "%c" but not the line end, which is left for SkipWhiteSpace to count as 1.
    EXPECT_EQ(facade.SkipComment(), 2);
    EXPECT_EQ(facade.SkipWhiteSpace(), 1);
    EXPECT_EQ(facade.GetToken(token), nullptr);
    // At the end of data the result is null and the buffer holds an empty string, not the previous
    // token.
    EXPECT_STREQ(token, "");
}

TEST(PSLoadFacade, SkipCommentCountsTheBytesItConsumes)
{
    struct Case {
        const char* data;
        long skipped;
        int next;
    };
    // The count includes the '%' and excludes the line end, so "%abc" gives 4. A next value of -1
    // means the end of data.
    const Case cases[] = {
        {"%", 1, -1},
        {"%abc\rx", 4, '\r'},
        {"%%EOF\n", 5, '\n'},
        {"x%", 0, 'x'},
        {"", 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        std::string data = c.data;
        StrLoad load;
        load.Open(data.data(), static_cast<int64_t>(data.size()));
        PSLoadFacade facade(&load);
        EXPECT_EQ(facade.SkipComment(), c.skipped);
        EXPECT_EQ(load.Peek(), c.next);
    }
}

TEST(PSLoadFacade, ReadsTokensAcrossBufferBorders)
{
    // A token straddling the first border, then many tokens crossing later ones.
    std::string data(4093, ' ');
    // After 4093 spaces, "str" lies below offset 4096 and "addle" from there on.
    TokenList expected = {"straddle"};
    data += "straddle";
    for (int i = 0; data.size() < 3 * 4096 + 100; ++i) {
        std::string token = "obj" + std::to_string(i * 37);
        // Every third token is set off by a slash, which is a token of its own and also ends the
        // word before it. The others are parted by a space.
        data += (i % 3 == 0 ? "/" : " ") + token;
        if (i % 3 == 0)
            expected.push_back("/");
        expected.push_back(token);
    }
    EXPECT_EQ(Tokens(data), expected);
}

TEST(PSLoadFacade, CommentOverABufferBorderIsSkipped)
{
    // The comment runs from offset 4000 to 4200, across 4096. If skipping stopped at the border,
    // the remaining c's would come back as a token.
    std::string data = std::string(4000, ' ') + "%" + std::string(200, 'c') + "\nword";
    EXPECT_EQ(Tokens(data), TokenList{"word"});
}

TEST(PSLoadFacade, NullStreamOrBufferGivesNoToken)
{
    char token[PSLoadFacade::kTokenSize];
    PSLoadFacade none(nullptr);
    EXPECT_EQ(none.GetToken(token), nullptr);
    EXPECT_EQ(none.SkipWhiteSpace(), 0);
    EXPECT_EQ(none.SkipComment(), 0);
    StrLoad load;
    load.Open("a", 1);
    PSLoadFacade facade(&load);
    // A null buffer must consume nothing, which the read of 'a' below confirms.
    EXPECT_EQ(facade.GetToken(nullptr), nullptr);
    EXPECT_EQ(load.Get(), 'a');
}
