#pragma once

#include "printing/template/Template.h"

#include <QString>

TemplateFont SampleFont(const QString& name, qint32 color, int height, int style);
// Writes a small JPEG picture to `path` and returns the path.
QString WriteSamplePicture(const QString& path);
// One element of every kind with every stored property away from its
// default, coded EXPRESS_SIGN_USER_7; the picture shows `picturePath`.
Template RichTemplate(const QString& picturePath);
