#pragma once
// The static files of the public folder (tips, pages, media), answered for GET and HEAD with
// their content type and single byte ranges. Only paths inside the folder are served.
#include <string>

#include "service/src/HttpServer.h"

namespace service {

// Answers `req` from the file under `publicDir` that its path names ("index.html" for a folder);
// 404 for anything else.
void serveStaticFile(const std::string& publicDir, const http::Request& req, http::Response& res);

}  // namespace service
