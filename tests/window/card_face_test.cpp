/*
 * Checks, row by row, that cardFaceOf maps each upload progress to the face its card shows and
 * that cardPressOn maps that face to what a press does. The rows cover both ends of uploading and
 * a done result with and without a link.
 */
#include "window/card_face.h"

#include <gtest/gtest.h>

namespace vellomar {
namespace {

TEST(CardFace, EachProgressShowsItsFaceAndAPressDoesWhatThatFaceOffers) {
    const struct {
        UploadProgress progress;
        CardFace face;
        CardPress press;
    } cases[] = {
        {UploadProgress::idle(), CardFace::idle, CardPress::toggleSelection},
        {UploadProgress::uploading(0, QStringLiteral("Starting")), CardFace::uploading, CardPress::cancelUpload},
        {UploadProgress::uploading(100, QStringLiteral("Finishing")), CardFace::uploading, CardPress::cancelUpload},
        // A finished upload keeps its result: its link is the thing to look at.
        {UploadProgress::done(QUrl(QStringLiteral("https://youtu.be/x"))), CardFace::done, CardPress::nothing},
        {UploadProgress::done(std::nullopt), CardFace::done, CardPress::nothing},
        {UploadProgress::failed(QStringLiteral("quota"), QStringLiteral("raw")), CardFace::failed,
         CardPress::resetProgress},
        {UploadProgress::cancelled(), CardFace::cancelled, CardPress::resetProgress},
    };
    for (const auto& c : cases) {
        // The progress kind, as a number, names the failing row.
        SCOPED_TRACE(int(c.progress.kind()));
        EXPECT_EQ(cardFaceOf(c.progress), c.face);
        EXPECT_EQ(cardPressOn(c.face), c.press);
    }
}

}  // namespace
}  // namespace vellomar
