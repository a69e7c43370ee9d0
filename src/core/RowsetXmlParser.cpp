/*
 * A small recursive-descent XML parser for recordset files. parse() skips prolog items, reads one
 * root element with readElement, and rejects anything after it except NUL padding. readElement
 * reads the start tag's attributes, extends the namespace scope with any xmlns declarations,
 * resolves element and attribute prefixes against that scope, and hands the body to readContent,
 * which recurses for child elements. Text, CDATA, comments and processing instructions inside
 * elements are skipped, so only elements and attribute values reach the result. All methods
 * advance the shared position m_pos through m_text, and each error throws RowsetXml::Error
 * carrying the line lineAt computes.
 */
#include "core/RowsetXmlParser.h"

#include "core/RowsetXml.h"

namespace {

// Deeper nesting than any recordset has means a damaged or hostile file;
// stopping early keeps the recursion off the end of the stack.
constexpr int kMaxDepth = 64;

// Namespace given to xmlns declarations themselves when they are kept among an element's
// attributes.
const QString kXmlnsUri = QStringLiteral("http://www.w3.org/2000/xmlns/");
// Bound to the prefix "xml" before the root, through the predefined scope in parse().
const QString kXmlUri = QStringLiteral("http://www.w3.org/XML/1998/namespace");

bool isSpace(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// A name ends at whitespace, markup characters or a quote; anything else, colons included, belongs
// to the name.
bool endsName(QChar c) {
    return isSpace(c) || c == u'/' || c == u'>' || c == u'=' || c == u'<' || c == u'\'' ||
           c == u'"';
}

// Splits at the first colon: "rs:data" gives ("rs", "data"), and "row" gives an empty prefix.
std::pair<QString, QString> splitName(const QString& qname) {
    const qsizetype colon = qname.indexOf(u':');
    if (colon < 0)
        return {QString(), qname};
    return {qname.left(colon), qname.mid(colon + 1)};
}

} // namespace

// Local names compare exactly and URIs ignoring case. The pointer stays valid while the element
// lives unchanged.
const QString* RowsetXmlParser::Element::attribute(QStringView uri, QStringView name) const {
    for (const Attribute& a : attributes)
        if (a.local == name && a.uri.compare(uri, Qt::CaseInsensitive) == 0)
            return &a.value;
    return nullptr;
}

// Both the local name and the URI compare ignoring case here, unlike attribute().
bool RowsetXmlParser::Element::is(QStringView u, QStringView name) const {
    return local.compare(name, Qt::CaseInsensitive) == 0 &&
           uri.compare(u, Qt::CaseInsensitive) == 0;
}

// The whole text is parsed at once; the first error throws, and no partial tree is returned.
RowsetXmlParser::Element RowsetXmlParser::parse(const QString& text) {
    RowsetXmlParser p(text);
    p.skipMisc();
    if (p.atEnd())
        p.fail(QStringLiteral("文件是空的"));
    if (!p.lookingAt(QLatin1StringView("<")))
        p.fail(QStringLiteral("文件不是以元素开始的"));
    // Only the xml prefix is known before the root declares its own.
    const Scope predefined{{QStringLiteral("xml"), kXmlUri}};
    Element root = p.readElement(predefined, 0);
    p.skipMisc();
    // ADO ends the file right after the root; trailing NULs come from
    // copies padded to a block size.
    while (!p.atEnd() && text.at(p.m_pos) == QChar(0))
        ++p.m_pos;
    if (!p.atEnd())
        p.fail(QStringLiteral("根元素之后还有内容"));
    return root;
}

void RowsetXmlParser::fail(const QString& what) const {
    failAt(m_pos, what);
}

// Throws RowsetXml::Error with the 1-based line of pos, so no call to fail or failAt returns.
void RowsetXmlParser::failAt(qsizetype pos, const QString& what) const {
    throw RowsetXml::Error(QStringLiteral("第%1行：%2").arg(lineAt(pos)).arg(what));
}

// Counts newlines from the cached position up to pos and caches both. A position before the cache
// restarts from the top. With text "a\nb\nc", lineAt(4) counts two newlines and gives 3.
int RowsetXmlParser::lineAt(qsizetype pos) const {
    // Positions past the end are clamped so the count stops at the text's end.
    pos = std::min(pos, m_text.size());
    // Elements are met in file order, so counting on from the last one
    // keeps a large file linear.
    if (pos < m_countedTo) {
        m_countedTo = 0;
        m_lines = 1;
    }
    m_lines += int(QStringView(m_text).mid(m_countedTo, pos - m_countedTo).count(u'\n'));
    m_countedTo = pos;
    return m_lines;
}

// Compares from m_pos; a remainder shorter than s simply does not match.
bool RowsetXmlParser::lookingAt(QLatin1StringView s) const {
    return QStringView(m_text).mid(m_pos).startsWith(s);
}

void RowsetXmlParser::skipSpace() {
    while (!atEnd() && isSpace(m_text.at(m_pos)))
        ++m_pos;
}

// Moves past the first terminator at or after m_pos. A missing terminator fails at the current
// position, naming what was left open.
void RowsetXmlParser::skipPast(QLatin1StringView terminator, const QString& what) {
    const qsizetype at = m_text.indexOf(terminator, m_pos);
    if (at < 0)
        fail(what + QStringLiteral("没有结束"));
    m_pos = at + terminator.size();
}

// Skips whitespace, processing instructions (the XML declaration among them) and comments, in any
// number and order. A DOCTYPE stops the parse.
void RowsetXmlParser::skipMisc() {
    for (;;) {
        skipSpace();
        if (lookingAt(QLatin1StringView("<?")))
            skipPast(QLatin1StringView("?>"), QStringLiteral("处理指令"));
        else if (lookingAt(QLatin1StringView("<!--")))
            skipPast(QLatin1StringView("-->"), QStringLiteral("注释"));
        else if (lookingAt(QLatin1StringView("<!")))
            fail(QStringLiteral("不支持文档类型声明"));
        else
            return;
    }
}

// Reads up to the first character endsName stops at. An empty name, as in "<>" or "< a", fails.
QString RowsetXmlParser::readName() {
    const qsizetype start = m_pos;
    while (!atEnd() && !endsName(m_text.at(m_pos)))
        ++m_pos;
    if (m_pos == start)
        fail(QStringLiteral("缺少名称"));
    return m_text.mid(start, m_pos - start);
}

// Decodes one reference at m_pos into out and moves past its ';'. The ';' must come within 12
// characters of the '&', so a stray '&' fails at its own place.
void RowsetXmlParser::readReference(QString& out) {
    const qsizetype start = m_pos; // at '&'
    const qsizetype semi = m_text.indexOf(u';', start);
    if (semi < 0 || semi - start > 12)
        failAt(start, QStringLiteral("“&”之后不是实体引用"));
    const QStringView ref = QStringView(m_text).mid(start + 1, semi - start - 1);
    m_pos = semi + 1;
    if (ref == u"amp")
        out += u'&';
    else if (ref == u"lt")
        out += u'<';
    else if (ref == u"gt")
        out += u'>';
    else if (ref == u"quot")
        out += u'"';
    else if (ref == u"apos")
        out += u'\'';
    else if (ref.startsWith(u'#')) {
        // Decimal and hexadecimal forms both go through toUInt: "#65" gives 65 and "#x41" gives
        // 0x41, both 'A'. "#x" with no digits fails toUInt.
        const bool hex = ref.size() > 1 && (ref[1] == u'x' || ref[1] == u'X');
        bool ok = false;
        const uint code = ref.mid(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
        // Values above the Unicode range and surrogate halves are rejected; any other code,
        // control characters included, is accepted.
        if (!ok || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            failAt(start, QStringLiteral("无效的字符引用 &%1;").arg(ref));
        const char32_t c = code;
        out += QString::fromUcs4(&c, 1);
    } else {
        failAt(start, QStringLiteral("未知的实体 &%1;").arg(ref));
    }
}

// Collects a value up to the matching quote, so the other quote kind may appear inside it.
// References are decoded, and a raw '<' fails.
QString RowsetXmlParser::readValue(QChar quote) {
    QString value;
    for (;;) {
        if (atEnd())
            fail(QStringLiteral("属性值缺少结束引号"));
        const QChar c = m_text.at(m_pos);
        if (c == quote) {
            ++m_pos;
            return value;
        }
        if (c == u'<')
            fail(QStringLiteral("属性值中有未转义的“<”"));
        if (c == u'&') {
            readReference(value);
            continue;
        }
        // Raw TAB, CR, LF and other control characters stay as ADO wrote them.
        value += c;
        ++m_pos;
    }
}

// Searches the newest entries first, so a declaration on an inner element, or a later one on the
// same tag, overrides outer ones. An unbound empty prefix means no namespace; an unbound named
// prefix fails at the element's start.
QString RowsetXmlParser::resolve(const Scope& scope, const QString& prefix, qsizetype at) const {
    for (auto it = scope.crbegin(); it != scope.crend(); ++it)
        if (it->first == prefix)
            return it->second;
    if (prefix.isEmpty())
        return {};
    failAt(at, QStringLiteral("未声明的命名空间前缀“%1”").arg(prefix));
}

// depth counts nesting from the root at 0. Past kMaxDepth the parse fails before recursing any
// deeper.
RowsetXmlParser::Element RowsetXmlParser::readElement(const Scope& outer, int depth) {
    if (depth > kMaxDepth)
        fail(QStringLiteral("元素嵌套过深"));
    const qsizetype start = m_pos;
    // m_pos is on '<' here, as parse and readContent call this only there.
    ++m_pos; // '<'
    const QString qname = readName();

    struct Raw {
        QString qname;
        QString value;
    };
    QList<Raw> raw;
    // A copy, so declarations on this element reach its children but not its siblings.
    Scope scope = outer;
    bool empty = false;
    for (;;) {
        skipSpace();
        if (atEnd())
            fail(QStringLiteral("元素“%1”的开始标记没有结束").arg(qname));
        if (lookingAt(QLatin1StringView("/>"))) {
            m_pos += 2;
            empty = true;
            break;
        }
        if (m_text.at(m_pos) == u'>') {
            ++m_pos;
            break;
        }
        const QString name = readName();
        skipSpace();
        if (atEnd() || m_text.at(m_pos) != u'=')
            fail(QStringLiteral("属性“%1”缺少“=”").arg(name));
        ++m_pos;
        skipSpace();
        if (atEnd() || (m_text.at(m_pos) != u'\'' && m_text.at(m_pos) != u'"'))
            fail(QStringLiteral("属性“%1”的值缺少引号").arg(name));
        const QChar quote = m_text.at(m_pos++);
        const QString value = readValue(quote);
        if (name == u"xmlns")
            scope.append({QString(), value});
        else if (name.startsWith(QLatin1StringView("xmlns:")))
            scope.append({name.mid(6), value});
        raw.append({name, value});
    }

    Element e;
    e.line = lineAt(start);
    // Namespaces are resolved only after the whole tag is read, so a declaration on the tag
    // applies to the tag's own name and to every attribute on it, whatever their order.
    const auto [prefix, local] = splitName(qname);
    e.uri = resolve(scope, prefix, start);
    e.local = local;
    for (const Raw& a : raw) {
        const auto [ap, al] = splitName(a.qname);
        // Declarations keep their place among the attributes under the xmlns namespace: "xmlns"
        // with an empty local name, and "xmlns:rs" with local name "rs".
        if (a.qname == u"xmlns" || ap == u"xmlns")
            e.attributes.append({kXmlnsUri, a.qname == u"xmlns" ? QString() : al, a.value});
        else
            e.attributes.append(
                {ap.isEmpty() ? QString() : resolve(scope, ap, start), al, a.value});
    }
    // A self-closing tag has no content and no end tag to read.
    if (!empty)
        readContent(e, qname, scope, depth);
    return e;
}

// Consumes children until the end tag. The end tag's name is compared with qname exactly as
// written, so its prefix must be spelled as in the start tag, not merely bound to the same
// namespace.
void RowsetXmlParser::readContent(Element& e, const QString& qname, const Scope& scope, int depth) {
    for (;;) {
        const qsizetype lt = m_text.indexOf(u'<', m_pos);
        if (lt < 0) {
            // Moving to the end makes the reported line the text's last one.
            m_pos = m_text.size();
            fail(QStringLiteral("元素“%1”没有结束标记").arg(qname));
        }
        // Text between elements carries nothing in a recordset.
        m_pos = lt;
        // An end tag is '</', the same name, optional whitespace, then '>'.
        if (lookingAt(QLatin1StringView("</"))) {
            m_pos += 2;
            const QString end = readName();
            if (end != qname)
                fail(QStringLiteral("结束标记“%1”与开始标记“%2”不符").arg(end, qname));
            skipSpace();
            if (atEnd() || m_text.at(m_pos) != u'>')
                fail(QStringLiteral("结束标记“%1”没有结束").arg(end));
            ++m_pos;
            return;
        }
        // Comments, CDATA sections and processing instructions are skipped whole, so CDATA text is
        // dropped like other text. Any other '<' starts a child element one level deeper.
        if (lookingAt(QLatin1StringView("<!--")))
            skipPast(QLatin1StringView("-->"), QStringLiteral("注释"));
        else if (lookingAt(QLatin1StringView("<![CDATA[")))
            skipPast(QLatin1StringView("]]>"), QStringLiteral("CDATA 段"));
        else if (lookingAt(QLatin1StringView("<?")))
            skipPast(QLatin1StringView("?>"), QStringLiteral("处理指令"));
        else if (lookingAt(QLatin1StringView("<!")))
            fail(QStringLiteral("不支持文档类型声明"));
        else
            e.children.push_back(readElement(scope, depth + 1));
    }
}
