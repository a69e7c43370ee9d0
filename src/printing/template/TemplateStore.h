#pragma once

#include "printing/template/Template.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

// One entry of the template list (fmtType).
struct TemplateEntry {
    int id = 0;
    QString name;
    bool isDefault = false;

    QString code() const; // "express_sign_user_" + id
};

// The single reader and writer of template rows: ppvchfmt,
// ppvchfmt_BarCode, the template's pppgsets rows and the fmtType list.
// Everything runs on connMain(); database errors are thrown as AppError.
class TemplateStore {
public:
    static inline const QString DocumentKind = QStringLiteral("express_sign_user");
    static inline const QString ElementTable = QStringLiteral("PPVCHFMT");

    struct LoadOptions {
        // Fetch a missing background picture from "BACKGROUNDIMAGE_URL".
        bool fetchBackground = true;
        // Longest wait for the download, in milliseconds.
        int fetchTimeoutMs = 10000;
    };

    // "express_sign_user_" + id.
    static QString codeFor(int templateId);
    // "VCH" + code upper-cased: the pppgsets flag of the template.
    static QString settingsFlag(const QString& code);

    // Element rows one template may have. A courier form holds a few dozen
    // elements and a goods grid some columns more; a template far beyond
    // that would take minutes to open, print or draw, so it is refused.
    static constexpr int MaxRows = 2000;
    // Said when a stored template has more rows, or an edit would give one.
    static QString tooLargeText(qsizetype rows);
    // The element rows saving `t` writes: the page row, one per element and
    // one per grid column.
    static qsizetype rowCount(const Template& t);

    // Reads the template stored under `code` (compared without regard to
    // case). AppError (tooLargeText) for one of more than MaxRows rows. A template without rows
    // loads as an empty one with one copy per sheet. Rows of unknown kinds, columns of missing
    // grids and pictures whose file is gone are skipped.
    static Template load(const QString& code);
    static Template load(const QString& code, const LoadOptions& options);

    // Replaces every stored row of the template in one transaction; throws
    // AppError (after rolling back) when anything fails, leaving the stored
    // template as it was. `t.code` must be set.
    static void save(const Template& t);
    // save() for the designer: on failure asks "报表格式保存失败，是否查看
    // 错误信息？" and shows the error on Yes. True when saved.
    static bool saveWithPrompt(const Template& t);

    // Writes margins found by automatic margins to the page row; only the
    // given ones change, and a template without a page row is left alone.
    static void updatePageMargins(const QString& code, std::optional<double> topMm,
                                  std::optional<double> leftMm);

    // Page settings of the template (pppgsets, flag "VCH" + code).
    static TemplatePageSettings readPageSettings(const QString& code);
    // Writes all page settings keys at once (page set-up).
    static void writePageSettings(const QString& code, const TemplatePageSettings& settings);

    // Full path of the template's background picture in the images folder,
    // empty when it has none or the file is not there.
    static QString backgroundPath(const Template& t);
    // Fetches prefix + name into the images folder; true when a picture
    // arrived and was saved. Only plain file names are accepted, and only
    // data that decodes as a picture is kept.
    static bool fetchBackground(const QString& urlPrefix, const QString& fileName, int timeoutMs);
    // A file name without folder parts that may be used inside images/.
    static bool isPlainFileName(const QString& name);

    // The template list in ID order.
    static QList<TemplateEntry> list();
    // Inserts a fmtType row; throws "格式名称重复！" for a name in use and
    // "请输入相关内容！" for a blank one. Returns the new ID.
    static int create(const QString& name);
    // Renames the entry; the same errors as create().
    static void rename(int templateId, const QString& newName);
    // A new entry named `newName` holding a copy of the template: every
    // element row with all its columns, the barcode settings and the page
    // settings, in one transaction. The same errors as create(); returns
    // the new ID.
    static int copy(int templateId, const QString& newName);
    // The template's element rows in load order, with the values of
    // `columns`: columns of the element table (any case) and the barcode
    // settings columns (FType, checkChar, showCode, tallGuardBars), which
    // are NULL on rows that are not barcodes. AppError for a name that is
    // neither.
    static QList<QVariantList> elementRows(int templateId, const QStringList& columns);
    // A new entry named `name` (the same errors as create()) holding the
    // given element rows under its own code, in one transaction. Values of
    // element table columns are stored as they are (FCode excepted: the new
    // code replaces it); a barcode row with any barcode settings value gets
    // its settings row. Other columns are ignored. Returns the new ID.
    static int importRows(const QString& name, const QStringList& columns,
                          const QList<QVariantList>& rows);
    // Removes the entry with all its rows and page settings, in one
    // transaction.
    static void remove(int templateId);
    // Marks one template as the default (clears the mark on the others).
    static void setDefault(int templateId);
    // ID of the entry named `name` (the first by ID), 0 when none.
    static int idByName(const QString& name);
    // Name of the template `code` as the template list shows it; empty when
    // the code is not one of the list's.
    static QString nameOf(const QString& code);
    // For each template ID, how many of its element rows belong to a goods
    // grid (the grid rows and their column rows); templates without any are
    // left out.
    static QHash<int, int> gridRowCounts();
};
