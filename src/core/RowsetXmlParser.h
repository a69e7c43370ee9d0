#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <vector>

// The small XML reader behind RowsetXml. ADO writes TAB, CR, LF and other
// control characters raw inside attribute values; a conforming parser turns
// the first three into spaces and stops at the others, so a memo's line
// breaks would be lost and some real files refused. This one reads the
// restricted syntax those files use (elements, attributes in either quote,
// the five entities and character references, comments, processing
// instructions, CDATA) and keeps every character of a value as written.
// Namespaces are resolved, so callers match elements by URI, not by prefix.
class RowsetXmlParser {
public:
    struct Attribute {
        QString uri; // empty for an attribute without prefix
        QString local;
        QString value;
    };

    struct Element {
        QString uri;
        QString local;
        int line = 0; // 1-based, where the start tag begins
        QList<Attribute> attributes;
        std::vector<Element> children;

        // The attribute's value, or nullptr; names compare exactly, URIs
        // without regard to case.
        const QString* attribute(QStringView uri, QStringView local) const;
        bool is(QStringView uri, QStringView local) const;
    };

    // Parses a whole document; throws RowsetXml::Error saying what is wrong
    // and on which line.
    static Element parse(const QString& text);

private:
    // Prefix to URI bindings in force, innermost last.
    using Scope = QList<std::pair<QString, QString>>;

    explicit RowsetXmlParser(const QString& text) : m_text(text) {}
    [[noreturn]] void fail(const QString& what) const;
    [[noreturn]] void failAt(qsizetype pos, const QString& what) const;
    int lineAt(qsizetype pos) const;
    bool atEnd() const { return m_pos >= m_text.size(); }
    bool lookingAt(QLatin1StringView s) const;
    void skipSpace();
    void skipPast(QLatin1StringView terminator, const QString& what);
    // Comments, processing instructions and blanks between elements.
    void skipMisc();
    QString readName();
    QString readValue(QChar quote);
    void readReference(QString& out);
    Element readElement(const Scope& outer, int depth);
    void readContent(Element& element, const QString& qname, const Scope& scope, int depth);
    QString resolve(const Scope& scope, const QString& prefix, qsizetype at) const;

    const QString& m_text;
    qsizetype m_pos = 0;
    mutable qsizetype m_countedTo = 0;
    mutable int m_lines = 1;
};
