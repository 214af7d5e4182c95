#include "BrambletCore/Remote/S3Signature.h"

#include "BrambletCore/Remote/Sha256.h"

#include <gtest/gtest.h>

namespace bramblet {
namespace {

using namespace std::chrono;

// 2013-05-24T00:00:00Z, the time of the published examples.
const Date exampleTime = sys_days(2013y / May / 24);
const QByteArray emptyHash = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

S3Signature::Request exampleRequest(const QByteArray& query)
{
    return { .method = "GET",
             .canonicalPath = "/",
             .canonicalQuery = query,
             .host = "examplebucket.s3.amazonaws.com",
             .region = "us-east-1",
             .accessKeyID = "AKIAIOSFODNN7EXAMPLE",
             .secretKey = "wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY",
             .payloadHash = Sha256::hexDigest({}) };
}

TEST(S3Signature, MatchesThePublishedHeaderSigningExamples)
{
    struct Case {
        const char* name;
        QByteArray query;
        QByteArray canonicalRequestHash;
        QByteArray signature;
    };
    const Case cases[] = {
        { "list objects", "max-keys=2&prefix=J", "df57d21db20da04d7fa30298dd4488ba3a2b47ca3a489c74750e0f1e7df1b9b7",
          "34b48302e7b5fa45bde8084f4b7868a86f0a534bc59db6670ed5711ef69dc6f7" },
        { "bucket lifecycle", "lifecycle=", "9766c798316ff2757b517bc739a67f6213b4ab36dd5da2f94eaebf79c77395ca",
          "fea454ca298b7da1c68078a5d1bdbfbbe0d65c699e0f91ac7a200a0136783543" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto signature = S3Signature::sign(exampleRequest(c.query), exampleTime);
        EXPECT_EQ(signature.canonicalRequest,
                  "GET\n/\n" + c.query
                      + "\nhost:examplebucket.s3.amazonaws.com\n"
                        "x-amz-content-sha256:"
                      + emptyHash
                      + "\nx-amz-date:20130524T000000Z\n"
                        "\n"
                        "host;x-amz-content-sha256;x-amz-date\n"
                      + emptyHash);
        EXPECT_EQ(signature.stringToSign,
                  "AWS4-HMAC-SHA256\n20130524T000000Z\n20130524/us-east-1/s3/aws4_request\n" + c.canonicalRequestHash);
        EXPECT_EQ(signature.signature, c.signature);
        EXPECT_EQ(signature.timeStamp, "20130524T000000Z");
        EXPECT_EQ(signature.authorization,
                  "AWS4-HMAC-SHA256 Credential=AKIAIOSFODNN7EXAMPLE/20130524/us-east-1/s3/aws4_request, "
                  "SignedHeaders=host;x-amz-content-sha256;x-amz-date, Signature="
                      + c.signature);
    }
}

TEST(S3Signature, RequestWithoutQueryHasAnEmptyQueryLine)
{
    auto request = exampleRequest({});
    request.canonicalPath = "/bucket/a%20b";
    const auto signature = S3Signature::sign(request, exampleTime);
    EXPECT_TRUE(signature.canonicalRequest.startsWith("GET\n/bucket/a%20b\n\nhost:")) << signature.canonicalRequest.data();
}

TEST(S3Signature, TimeStampIsUtcAndChangesWithEverySecond)
{
    const Date justBeforeMidnight = sys_days(2024y / December / 31) + 23h + 59min + 59s + 999ms;
    const auto before = S3Signature::sign(exampleRequest({}), justBeforeMidnight);
    const auto after = S3Signature::sign(exampleRequest({}), justBeforeMidnight + 1ms);
    EXPECT_EQ(before.timeStamp, "20241231T235959Z");
    EXPECT_EQ(after.timeStamp, "20250101T000000Z");
    EXPECT_NE(before.signature, after.signature);
    EXPECT_TRUE(before.authorization.contains("Credential=AKIAIOSFODNN7EXAMPLE/20241231/us-east-1/s3/aws4_request,"));
    EXPECT_TRUE(after.authorization.contains("/20250101/us-east-1/s3/aws4_request,"));
    // Hexadecimal output is lower case throughout.
    EXPECT_EQ(before.signature, before.signature.toLower());
}

TEST(Sha256, HashesPiecesAsOneStream)
{
    EXPECT_EQ(Sha256::hexDigest({}), emptyHash);
    EXPECT_EQ(Sha256::hexDigest("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    Sha256 pieces;
    pieces.update("a");
    pieces.update("");
    pieces.update("bc");
    EXPECT_EQ(pieces.hexDigest(), Sha256::hexDigest("abc"));
}

} // namespace
} // namespace bramblet
