#pragma once

#include <QString>

// Picture files of picture elements live in the images folder, as form
// pictures do, so that a template keeps printing when the file the user
// chose is moved or deleted. A template row stores the name inside that
// folder; rows written before keep a full path, which still loads.
class TemplateStorePictures {
public:
    // The full path of a stored picture: a plain name inside the images
    // folder, any other text (an older full path) as it stands.
    static QString path(const QString& stored);
    // The name to store for the picture at `path`. A file of the images
    // folder keeps its name; any other is copied in under its own name, or
    // with a number added when a different picture already has that name,
    // and not again when the same picture is there. AppError when the copy
    // fails.
    static QString adopt(const QString& path);
};
