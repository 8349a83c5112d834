/*
 * Puts a picture on a node, taken from the texture cache when its address is there and fetched
 * over HTTP otherwise. A reply is copied on the network thread, then decoded, cached and shown on
 * the main thread. Each path ends by calling done, if there is one, whether or not a picture was
 * added.
 */
#include "Classes/ui/WebSprite.h"

#include <memory>

#include "Classes/DDSystem/ddView.h"
#include "Classes/data/GameConfig.h"
#include "Classes/online/QMWebAPI.h"
#include "engine/action/Action.h"
#include "engine/action/ActionEase.h"
#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

using namespace engine;

namespace {

void show(Node* parent, Texture2D* texture, const Rect& rect) {
    Sprite* sprite = Sprite::createWithTexture(texture);
    if (!sprite) return;
    // With the anchor at (0, 1) the position names the sprite's top-left corner.
    sprite->setAnchorPoint(Vec2(0, 1));
    // Each axis is scaled separately, so proportions are not kept: a 200 by 100 texture in a 50 by
    // 50 rect gets 0.25 and 0.5.
    sprite->setScale(rect.size.width / texture->getPixelsWide(), rect.size.height / texture->getPixelsHigh());
    sprite->setPosition(rect.origin);
    sprite->setOpacity(0);
    sprite->runAction(EaseSineInOut::create(FadeTo::create(WebSprite::kFadeSeconds, 255)));
    parent->addChild(sprite, WebSprite::kZOrder);
}

}  // namespace

void WebSprite::addWebImage(Node* parent, const std::string& url, const Rect& rect, std::function<void()> done) {
    if (!parent) {
        if (done) done();
        return;
    }
    if (Texture2D* cached = TextureCache::getInstance().getTextureForKey(url)) {
        show(parent, cached, rect);
        if (done) done();
        return;
    }
    parent->retain();  // kept alive until the reply is handled
    HttpRequest request;
    request.url = url;
    HttpClient::getInstance().send(request, [parent, url, rect, done](const HttpRequest&, const HttpResponse& response) {
        // Network thread: copy what is needed and hand the rest to the main thread.
        auto body = std::make_shared<std::vector<uint8_t>>(response.body.begin(), response.body.end());
        const bool ok = response.succeeded;
        ddRunOnMainThread([parent, url, rect, done, body, ok] {
            Image image;
            if (!ok || !image.loadPNG(*body)) {
                log("WebSprite::addWebImage failed: %s", url.c_str());
            } else if (Texture2D* texture = TextureCache::getInstance().addImage(image, url)) {
                show(parent, texture, rect);
            }
            if (done) done();
            // Balances the retain made before the request, on success and failure alike; it comes
            // last so that parent still exists while done runs.
            parent->release();
        });
    });
}

std::string WebSprite::videoThumbnail(const std::string& videoId) {
    // The parts are joined without adding a separator, so a configured root must end in "/" as the
    // default does.
    const std::string root = GameConfig::getString("thumbnail_root", "QUILMORA_THUMBNAIL_ROOT", QM_ROOT + "vi/");
    return root + QMWebAPI::urlEncode(videoId) + "/default.jpg";
}
