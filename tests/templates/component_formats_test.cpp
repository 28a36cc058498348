/*
 * Checks both template forms of a component tree: the text form handled by ComponentText and the
 * byte stream handled by ComponentStream. Text tests feed small "object ... end" documents to
 * Parse, ParseAll or ParseInto and compare the resulting ComponentNode trees, values and exact
 * error messages. Stream tests read bytes built by hand and bytes produced by Write. SampleNode
 * gives one tree with many value kinds and sizes, so each writer is checked by a round trip
 * through ComponentNode equality. Malformed input and very deep nesting must end in the library's
 * error types rather than a crash.
 */
#include "platform/env_guard.h"
#include "printers.h"
#include "templates/ansicodec.h"
#include "templates/componentstream.h"
#include "templates/componenttext.h"

#include <gtest/gtest.h>

namespace {

// Wraps one value text as the only property P of a label object, parses it and returns that
// property's value; the count check reports a case whose text was read as some other number of
// properties.
ComponentValue ValueOf(const QString &valueText)
{
    // Lines end in CRLF, the same ending Write produces in the round-trip test below.
    const QString text = QStringLiteral("object X: TKZLabel\r\n  P = %1\r\nend\r\n").arg(valueText);
    const ComponentNode node = ComponentText::Parse(text);
    EXPECT_EQ(node.properties.size(), 1u);
    return node.properties.at(0).value;
}

// Pairs a source text with the value the parser must produce for it.
struct ValueCase
{
    const char *text;
    ComponentValue expected;
};

TEST(ComponentText, ReadsEveryValueForm)
{
    // Sets, the empty set, lists and nil are built by setting kind and the matching member
    // directly.
    ComponentValue set;
    set.kind = ValueKind::Set;
    set.set = QStringList{QStringLiteral("fsBold"), QStringLiteral("fsItalic")};
    ComponentValue emptySet;
    emptySet.kind = ValueKind::Set;
    ComponentValue list;
    list.kind = ValueKind::List;
    list.list = {ComponentValue::fromInteger(1), ComponentValue::fromString(QStringLiteral("a"))};
    ComponentValue nil;
    nil.kind = ValueKind::Nil;

    // Worked readings: "$1F" is hexadecimal 31; "5000000000" is too large for 32 bits and must
    // stay whole; the suffixes s, c and d pick Single, Currency and Date, and "14s" shows that a
    // suffix turns even a whole number into a float. "True" and "false" both give booleans, so
    // case does not matter there. A doubled quote inside quotes is one quote; #13#10 character
    // codes join onto quoted parts; "+" joins strings across a line break; braces hold hex bytes
    // and may span lines.
    const ValueCase cases[] = {
        {"42", ComponentValue::fromInteger(42)},
        {"-7", ComponentValue::fromInteger(-7)},
        {"$1F", ComponentValue::fromInteger(31)},
        {"5000000000", ComponentValue::fromInteger(5000000000LL)},
        {"1.5", ComponentValue::fromFloat(1.5)},
        {"-2.25e2", ComponentValue::fromFloat(-225)},
        {"10.5s", ComponentValue::fromFloat(10.5, FloatKind::Single)},
        {"14s", ComponentValue::fromFloat(14, FloatKind::Single)},
        {"3.25c", ComponentValue::fromFloat(3.25, FloatKind::Currency)},
        {"45000d", ComponentValue::fromFloat(45000, FloatKind::Date)},
        {"True", ComponentValue::fromBool(true)},
        {"false", ComponentValue::fromBool(false)},
        {"dstADO", ComponentValue::fromIdent(QStringLiteral("dstADO"))},
        {"nil", nil},
        {"'abc'", ComponentValue::fromString(QStringLiteral("abc"))},
        {"''", ComponentValue::fromString(QString())},
        {"'it''s'", ComponentValue::fromString(QStringLiteral("it's"))},
        {"'a'#13#10'b'", ComponentValue::fromString(QStringLiteral("a\r\nb"))},
        {"#1058#$44B", ComponentValue::fromString(QStringLiteral("\u0422\u044B"))},
        {"'first ' +\r\n    'second'", ComponentValue::fromString(QStringLiteral("first second"))},
        {"{0AFF\r\n  10}", ComponentValue::fromBinary(QByteArray("\x0a\xff\x10", 3))},
        {"{}", ComponentValue::fromBinary(QByteArray())},
        {"[fsBold, fsItalic]", set},
        {"[]", emptySet},
        {"(1 'a')", list},
    };
    // Streaming c.text into the expectation names the failing form in the report.
    for (const auto &c : cases)
        EXPECT_EQ(ValueOf(QString::fromLatin1(c.text)), c.expected) << c.text;
}

// Dotted property names stay one name; a collection sits between angle brackets, "item [3]"
// carries an explicit index, and "<>" is a collection with no items.
TEST(ComponentText, ReadsCollectionsAndDottedNames)
{
    const QString text = QStringLiteral("object R: TROZedazi\n"
                                        "  Bitmap.Data = {01}\n"
                                        "  Parameters = <\n"
                                        "    item\n"
                                        "      Name = 'P1'\n"
                                        "      DataType = ftString\n"
                                        "    end\n"
                                        "    item [3]\n"
                                        "    end>\n"
                                        "  Empty = <>\n"
                                        "end\n");
    const ComponentNode node = ComponentText::Parse(text);
    // Properties inside collection items do not count toward the object's own three.
    ASSERT_EQ(node.properties.size(), 3u);
    EXPECT_EQ(node.properties[0].name, QStringLiteral("Bitmap.Data"));
    const ComponentValue &params = node.properties[1].value;
    ASSERT_EQ(params.kind, ValueKind::Collection);
    ASSERT_EQ(params.items.size(), 2u);
    EXPECT_EQ(params.items[0].properties.size(), 2u);
    EXPECT_EQ(params.items[0].properties[1].value, ComponentValue::fromIdent("ftString"));
    EXPECT_TRUE(params.items[1].hasIndex);
    EXPECT_EQ(params.items[1].index, 3);
    EXPECT_TRUE(node.properties[2].value.items.empty());
}

TEST(ComponentText, ReadsHeaderFormsAndNestedObjects)
{
    // ParseAll returns every top-level object in order. The first header has only a class and no
    // name, the second nests a child object, and the third uses "inherited" with an index.
    const auto nodes = ComponentText::ParseAll(QStringLiteral("object TKZLabel\nend\n"
                                                              "object A: TKZBand\n"
                                                              "  object B: TKZLabel\n"
                                                              "  end\n"
                                                              "end\n"
                                                              "inherited C: TKZShape [2]\n"
                                                              "end\n"));
    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_EQ(nodes[0].className, QStringLiteral("TKZLabel"));
    EXPECT_TRUE(nodes[0].name.isEmpty());
    ASSERT_EQ(nodes[1].children.size(), 1u);
    EXPECT_EQ(nodes[1].children[0].name, QStringLiteral("B"));
    EXPECT_EQ(nodes[2].className, QStringLiteral("TKZShape"));
}

// A reader's vocabulary for the test: the parser must use these very strings.
const QString *TestWords(QStringView word)
{
    // Static, so the returned pointers stay valid after the call and their storage can be
    // compared. The match is exact and case-sensitive, so "left" and "TACENTER" get nullptr.
    static const QString words[] = {QStringLiteral("TKZLabel"), QStringLiteral("Left"),
                                    QStringLiteral("taCenter"), QStringLiteral("fsBold")};
    for (const QString &known : words) {
        if (known == word)
            return &known;
    }
    return nullptr;
}

// ParseInto with a vocabulary must build the same tree as plain Parse. Where a string equals a
// known word, it must share that word's storage.
TEST(ComponentText, KnownWordsAreSharedAndChangeNothing)
{
    const QString text = QStringLiteral("object Left: TKZLabel\n"
                                        "  Left = 3\n"
                                        "  left = taCenter\n"
                                        "  Other = TACENTER\n"
                                        "  Style = [fsBold, fsItalic]\n"
                                        "  Flag = True\n"
                                        "end\n");
    ComponentNode shared;
    // The same word "Left" appears as the object name, as a property name, and in lower case as a
    // second property, which shows that matching is per occurrence.
    ComponentText::ParseInto(shared, text, &TestWords);
    EXPECT_EQ(shared, ComponentText::Parse(text));
    ASSERT_EQ(shared.properties.size(), 5u);
    // Compares where the character data lives, not whether the texts are equal: true only when
    // both strings share one buffer.
    const auto sameText = [](const QString &a, const QString &b) {
        return a.constData() == b.constData();
    };
    EXPECT_TRUE(sameText(shared.className, *TestWords(u"TKZLabel")));
    EXPECT_TRUE(sameText(shared.name, *TestWords(u"Left")));
    EXPECT_TRUE(sameText(shared.properties[0].name, *TestWords(u"Left")));
    // "left" differs in case from the vocabulary entry, so it is kept as its own text.
    EXPECT_EQ(shared.properties[1].name, QStringLiteral("left"));
    EXPECT_TRUE(sameText(shared.properties[1].value.text, *TestWords(u"taCenter")));
    EXPECT_EQ(shared.properties[2].value.text, QStringLiteral("TACENTER"));
    // "True" is not in the vocabulary and is still read as a boolean rather than an identifier.
    EXPECT_EQ(shared.properties[4].value, ComponentValue::fromBool(true));
}

// Pairs a faulty text with the exact message its error must carry.
struct ErrorCase
{
    const char *text;
    const char *message;
};

TEST(ComponentText, SyntaxErrorsNameTheLine)
{
    const ErrorCase cases[] = {
        {"object X: TKZLabel\n  Text = 'open\nend\n", "Invalid string constant on line 2"},
        {"object X: TKZLabel\n  Left 5\nend\n", "'=' expected on line 2"},
        {"object X: TKZLabel\n\n  A = 1\n  = 2\nend\n", "Identifier expected on line 4"},
        {"object X: TKZLabel\n  A = )\nend\n", "Invalid property value on line 2"},
        {"object X: TKZLabel\n  A = {0G}\nend\n", "Invalid binary value on line 2"},
        {"object X: TKZLabel\n  A = {01\n", "Invalid binary value on line 3"},
        {"object X: TKZLabel\n  A = 'x' + 5\nend\n", "String expected on line 2"},
        {"object X: TKZLabel\n  A = 99999999999999999999\nend\n",
         "Invalid integer value on line 2"},
        {"object X: TKZLabel\n  A = #70000\nend\n", "Invalid string constant on line 2"},
        {"object X: TKZLabel\n  A = 1\n", "Identifier expected on line 3"},
        {"thing X: TKZLabel\nend\n", "object expected on line 1"},
        {"object X: TKZLabel\n  A = <\n    item\n      B = 1\n", "end expected on line 5"},
    };
    // Each text must throw ComponentTextError. Reaching ADD_FAILURE means it was accepted, and any
    // other exception type escapes the catch and fails the test.
    for (const auto &c : cases) {
        try {
            ComponentText::Parse(QString::fromLatin1(c.text));
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const ComponentTextError &e) {
            EXPECT_EQ(e.message(), QString::fromLatin1(c.message)) << c.text;
        }
    }
}

TEST(ComponentText, DeepNestingIsRefusedNotOverflowed)
{
    // 100000 open parentheses would each start a nested list, so the parser must refuse with
    // ComponentTextError before the depth exhausts the stack.
    const QString text = QStringLiteral("object X: T\n  A = ") + QString(100000, QLatin1Char('(')) +
                         QStringLiteral("\nend\n");
    EXPECT_THROW(ComponentText::Parse(text), ComponentTextError);
}

// One tree touching many writer paths: integers at several magnitudes up to beyond 32 bits, floats
// that binary cannot hold exactly (10.1f, 1/3), a very small double, currency and date kinds, a
// string with quotes, CRLF and non-ASCII letters, a 300-character string, binary data ending in a
// zero byte, a set, a collection with one filled and one empty item, and a child object.
ComponentNode SampleNode()
{
    ComponentNode node;
    node.className = QStringLiteral("TKZLabel");
    node.name = QStringLiteral("Label1");
    const auto add = [&node](const char *name, ComponentValue v) {
        node.properties.push_back({QString::fromLatin1(name), std::move(v), 0});
    };
    add("Visible", ComponentValue::fromBool(false));
    add("Small", ComponentValue::fromInteger(-5));
    add("Medium", ComponentValue::fromInteger(-30000));
    add("Large", ComponentValue::fromInteger(70000));
    add("Huge", ComponentValue::fromInteger(-5000000000LL));
    // Kept as Single; the text test below expects it written back as "10.1s".
    add("LeftMM", ComponentValue::fromFloat(10.1f, FloatKind::Single));
    add("Ratio", ComponentValue::fromFloat(1.0 / 3.0));
    add("Whole", ComponentValue::fromFloat(3));
    add("Tiny", ComponentValue::fromFloat(1e-300));
    add("Money", ComponentValue::fromFloat(12.3456, FloatKind::Currency));
    add("When", ComponentValue::fromFloat(45123.5, FloatKind::Date));
    add("Text", ComponentValue::fromString(QStringLiteral("it's a \"test\"\r\n\u00e9\u0422")));
    add("Long",
        ComponentValue::fromString(QString(300, QLatin1Char('x')) + QStringLiteral("\u00e9")));
    add("Kind", ComponentValue::fromIdent(QStringLiteral("dstTextFile")));
    add("Data", ComponentValue::fromBinary(QByteArray(70, '\x5a') + QByteArray(1, '\0')));
    ComponentValue set;
    set.kind = ValueKind::Set;
    set.set = QStringList{QStringLiteral("a"), QStringLiteral("b")};
    add("Flags", set);
    ComponentValue params;
    params.kind = ValueKind::Collection;
    CollectionItem item;
    item.properties.push_back({QStringLiteral("Name"), ComponentValue::fromString("P1"), 0});
    params.items.push_back(item);
    params.items.push_back(CollectionItem{});
    add("Parameters", params);
    ComponentNode child;
    child.className = QStringLiteral("TKZShape");
    child.name = QStringLiteral("Shape1");
    node.children.push_back(child);
    return node;
}

// The written text must start with the header line, keep the Single suffix, and use only ASCII, so
// non-ASCII characters have to come out as character codes. Parsing it back must give a tree equal
// to the original.
TEST(ComponentText, WriteThenParseGivesTheSameTree)
{
    const ComponentNode node = SampleNode();
    const QString text = ComponentText::Write(node);
    EXPECT_TRUE(text.startsWith(QStringLiteral("object Label1: TKZLabel\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("  LeftMM = 10.1s\r\n")));
    for (QChar c : text)
        ASSERT_LT(c.unicode(), 128) << "text form must survive any code page";
    EXPECT_EQ(ComponentText::Parse(text), node);
}

// Written bytes open with the "TPF0" signature, and reading them back must give the tree that was
// written.
TEST(ComponentStream, WriteThenReadGivesTheSameTree)
{
    const ComponentNode node = SampleNode();
    const QByteArray bytes = ComponentStream::Write(node);
    EXPECT_TRUE(bytes.startsWith("TPF0"));
    EXPECT_EQ(ComponentStream::Read(bytes), node);
}

// Bytes as the stream carries them, built by hand: every value tag once.
TEST(ComponentStream, ReadsHandMadeBytes)
{
    QByteArray b("TPF0");
    // Writes a one-byte length and then the characters, the form names take in the stream.
    const auto shortStr = [&b](const char *s) {
        b.append(char(strlen(s)));
        b.append(s);
    };
    shortStr("TKZLabel");
    // "L" is the object name, so the property names run A to K and M to U: twenty in all, as
    // checked below.
    shortStr("L");
    shortStr("A");
    b.append("\x02\xff", 2); // int8 -1
    shortStr("B");
    b.append("\x03\x00\x80", 3); // int16 -32768
    shortStr("C");
    b.append("\x04\x01\x00\x01\x00", 5); // int32 65537
    shortStr("D");
    b.append("\x13\x00\x00\x00\x00\x01\x00\x00\x00", 9); // int64 2^32
    shortStr("E");
    b.append("\x05\x00\x00\x00\x00\x00\x00\x00\xc0\xff\x3f", 11); // 1.5
    shortStr("F");
    b.append("\x0f\x00\x00\x20\x41", 5); // single 10
    shortStr("G");
    b.append("\x10\x10\x27\x00\x00\x00\x00\x00\x00", 9); // currency 1
    shortStr("H");
    b.append("\x11\x00\x00\x00\x00\x00\x00\xf0\x3f", 9); // date 1
    shortStr("I");
    b.append("\x06\x02\xe9z", 4); // ANSI "éz"
    shortStr("J");
    b.append("\x0c\x01\x00\x00\x00y", 6);
    shortStr("K");
    b.append("\x12\x01\x00\x00\x00\x22\x04", 7); // wide U+0422
    shortStr("M");
    b.append("\x14\x02\x00\x00\x00\xc3\xa9", 7); // UTF-8 é
    shortStr("N");
    b.append("\x07\x03itP", 5);
    shortStr("O");
    b.append("\x08", 1);
    shortStr("P");
    b.append("\x09", 1);
    shortStr("Q");
    b.append("\x0a\x02\x00\x00\x00\xab\xcd", 7);
    shortStr("R");
    b.append("\x0b\x01x\x00", 4);
    shortStr("S");
    b.append("\x0d", 1);
    shortStr("T");
    b.append("\x01\x02\x05\x00", 4); // list (5)
    shortStr("U");
    b.append("\x0e\x01\x01Z\x09\x00\x00", 7); // collection, one item Z=True
    b.append('\0');                           // end of properties
    b.append('\0');                           // no children

    const ComponentNode node = ComponentStream::Read(b);
    EXPECT_EQ(node.className, QStringLiteral("TKZLabel"));
    EXPECT_EQ(node.name, QStringLiteral("L"));
    ASSERT_EQ(node.properties.size(), 20u);
    // Looks a property up by name with find and returns its value.
    const auto value = [&node](const char *name) {
        return node.find(QString::fromLatin1(name))->value;
    };
    EXPECT_EQ(value("A"), ComponentValue::fromInteger(-1));
    EXPECT_EQ(value("B"), ComponentValue::fromInteger(-32768));
    EXPECT_EQ(value("C"), ComponentValue::fromInteger(65537));
    EXPECT_EQ(value("D"), ComponentValue::fromInteger(4294967296LL));
    EXPECT_EQ(value("E"), ComponentValue::fromFloat(1.5));
    EXPECT_EQ(value("F"), ComponentValue::fromFloat(10, FloatKind::Single));
    EXPECT_EQ(value("G"), ComponentValue::fromFloat(1, FloatKind::Currency));
    EXPECT_EQ(value("H"), ComponentValue::fromFloat(1, FloatKind::Date));
    EXPECT_EQ(value("I"), ComponentValue::fromString(QStringLiteral("\u00e9z")));
    EXPECT_EQ(value("J"), ComponentValue::fromString(QStringLiteral("y")));
    EXPECT_EQ(value("K"), ComponentValue::fromString(QStringLiteral("\u0422")));
    EXPECT_EQ(value("M"), ComponentValue::fromString(QStringLiteral("\u00e9")));
    EXPECT_EQ(value("N"), ComponentValue::fromIdent(QStringLiteral("itP")));
    EXPECT_EQ(value("O"), ComponentValue::fromBool(false));
    EXPECT_EQ(value("P"), ComponentValue::fromBool(true));
    EXPECT_EQ(value("Q"), ComponentValue::fromBinary(QByteArray("\xab\xcd", 2)));
    EXPECT_EQ(value("R").set, QStringList{QStringLiteral("x")});
    EXPECT_EQ(value("S").kind, ValueKind::Nil);
    EXPECT_EQ(value("T").list.size(), 1u);
    ASSERT_EQ(value("U").items.size(), 1u);
    EXPECT_EQ(value("U").items[0].properties[0].name, QStringLiteral("Z"));
}

// 8-bit strings take a shortcut when they are plain ASCII; it must follow a
// change of page, and pages that do not keep ASCII (EBCDIC) must not take it.
TEST(ComponentStream, AnsiStringsFollowTheLegacyPage)
{
    struct Case
    {
        const char *page;
        QByteArray bytes;
        QString expected;
    };
    const Case cases[] = {
        {"windows-1252", "Az\xe9", QStringLiteral("Az\u00e9")},
        {"windows-1251", "Az\xe9", QStringLiteral("Az\u0439")},
        {"IBM037", "\xc1\xc2", QStringLiteral("AB")},
        {"IBM037", "AB", QStringLiteral("\u00a0\u00e2")},
        {"windows-1252", "AB", QStringLiteral("AB")},
        {"windows-1252", "\xc1\xc2", QStringLiteral("\u00c1\u00c2")},
    };
    for (const Case &c : cases) {
        // A guard is built inside the loop, so each case has its own page setting. The same bytes
        // give different letters under windows-1251 and windows-1252, and under IBM037 the ASCII
        // bytes "AB" do not decode as "AB".
        EnvGuard page("FOLIOSCOPE_CODEPAGE", QByteArray(c.page));
        EXPECT_EQ(TemplateAnsi::Decode(c.bytes), c.expected)
            << c.page << " " << c.bytes.toHex().constData();
    }
}

TEST(ComponentStream, ExtendedFloatsKeepTheirValue)
{
    // Covers zero, negatives, a value near the top of the double range, the smallest subnormal
    // double (4.9e-324) and another subnormal (1e-310). Each one must come back bit-equal from the
    // extended form.
    for (double v : {0.0, -0.5, 1.0, 14.0, 1e300, -3.14159, 4.9e-324, 1e-310}) {
        ByteWriter writer;
        writer.writeExtended(v);
        ByteReader reader(writer.data());
        EXPECT_EQ(reader.readExtended(), v);
    }
}

// Every malformed input must throw EngineError whose message is InvalidFileStructure. The two
// cut-down copies of valid output show that a missing end marker and a truncated body are both
// detected.
TEST(ComponentStream, MalformedBytesAreInvalidFileStructure)
{
    const QByteArray good = ComponentStream::Write(SampleNode());
    const QByteArray cases[] = {
        QByteArray(),
        QByteArray("TPF1\x01X\x00\x00\x00", 9),                   // wrong signature
        QByteArray("TPF0\x00\x00\x00\x00", 8),                    // empty class name
        QByteArray("TPF0\x01X\x01Y\x01P\x16\x00\x00", 13),        // unknown value tag
        QByteArray("TPF0\x01X\x00\x01P\x0a\xff\xff\xff\x7f", 14), // binary longer than file
        QByteArray("TPF0\x01X\x00\x01P\x12\x00\x00\x00\xc0", 14), // negative wide length
        QByteArray("TPF0\x01X\x00\x01P\x06\xff"
                   "ab",
                   13),                               // short string past the end
        QByteArray("TPF0\x01X\x00\x01P\x0e\x07", 12), // collection item without list
        good.left(good.size() - 1),                   // missing last end marker
        good.left(good.size() / 2),
    };
    for (const auto &bytes : cases) {
        try {
            ComponentStream::Read(bytes);
            ADD_FAILURE() << "accepted " << bytes.toHex().constData();
        } catch (const EngineError &e) {
            EXPECT_EQ(e.message(), KzrText::InvalidFileStructure);
        }
    }
}

TEST(ComponentStream, DeepNestingIsRefusedNotOverflowed)
{
    // Header with class "X", an empty name and a property "P". Each following 0x01 byte is the
    // list tag used in the hand-made list case, so reading must stop with EngineError before the
    // recursion exhausts the stack.
    QByteArray b("TPF0\x01X\x00\x01P", 9);
    b.append(QByteArray(100000, '\x01'));
    EXPECT_THROW(ComponentStream::Read(b), EngineError);
}

} // namespace
