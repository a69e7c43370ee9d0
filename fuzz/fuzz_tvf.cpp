// libFuzzer harness for the template exchange file (".tvf"): any file is
// stored as a new template, holds no rows, or is refused with a message; a
// template it stored loads again.
#include "FuzzDatabase.h"
#include "printing/template/TemplateExchangeFile.h"
#include "printing/template/TemplateStore.h"

#include <QGuiApplication>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // Templates carry fonts and pictures, which want a GUI application.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    OpenFuzzDatabase();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString path = WriteFuzzInput(data, size, QStringLiteral("in.tvf"));
    InRolledBackTransaction([&] {
        const int id = TemplateExchangeFile::import(path, TemplateExchangeFile::nameFromFile(path));
        if (id < 0)
            abort();
        if (id > 0)
            (void)TemplateStore::load(TemplateStore::codeFor(id));
    });
    return 0;
}
