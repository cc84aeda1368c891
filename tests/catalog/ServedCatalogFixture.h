/*
 * Runs catalog tests against a real content server when they need one. StartServer serves
 * content/served, keeps the favourites database in the test's own directory and then points
 * ServerAddresses at the server's base URL, so requests made after it go there; a test that skips
 * the call leaves content null.
 */
#pragma once
// The catalog fixture with the content server over the served catalog,
// started on 127.0.0.1 when a test asks for it.
#include <filesystem>
#include <memory>
#include <string>

#include "CatalogFixture.h"
#include "ContentServer.h"
#include "catalog/ResItem.h"
#include "net/ServerAddresses.h"

namespace kubrin::test {

class ServedCatalogTest : public CatalogTest {
protected:
    void SetUp() override {
        CatalogTest::SetUp();
        host.phead = R"({"deviceid":"0123456789abcdef0123456789abcdef","lang":"en"})";
    }
    void TearDown() override {
        // The item dictionary is static and would otherwise carry one test's models into the next.
        ResItem::sItemDic.clear();
        CatalogTest::TearDown();
    }
    void StartServer() {
        server::ContentServerOptions options;
        options.contentDir = std::filesystem::path(KUBRIN_SOURCE_DIR) / "content/served";
        options.db = (dir.Path() / "favourites.db").string();
        options.http.threads = 2;
        content = std::make_unique<server::ContentServer>(options);
        std::string error;
        // A failed start returns from this helper before the addresses are changed, with the
        // server's error as the message.
        ASSERT_TRUE(content->Start(error)) << error;
        ServerAddresses::SetAll(content->BaseUrl());
    }
    std::unique_ptr<server::ContentServer> content;
};

}  // namespace kubrin::test
