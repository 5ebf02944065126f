#pragma once
// Compiled HTML help documents (the help and the firms' articles) made with chmcmd from Free
// Pascal's utilities: each document is written as CP1251 HTML with a project file into a
// scratch folder and compiled there; several compilers run at once.

#include "Directory.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace democity {

// Compiles every document; out[i] holds the bytes of documents[i]. False with a message when
// chmcmd is missing or a document does not compile.
bool compileHelpDocuments(const std::vector<const HelpDocument *> &documents, std::vector<QByteArray> &out, QString &error);

} // namespace democity
