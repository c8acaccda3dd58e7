// The property list of surfaces and CopyTo between them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "surface_access.h"

using namespace qor;
using host_test::FullContext;

namespace {

// The tests here use the property list alone, so the smallest convenient surface will do.
QORPtr<QORSurfaceEx> NewSurface() {
    QORPtr<QORSurface> s;
    EXPECT_EQ(FullContext()->AllocSurface(0, QOR_SURFACE_R8, 4, 4, &s), QOR_OK);
    return QORQuery<QORSurfaceEx>(s.Get());
}

void SetInt(QORPropertyStorage* s, const wchar_t* name, qor_int64 v) {
    QORVariant value;
    QORVariantAssignInt64(&value, v);
    // A failure here returns from the helper, not from the test that called it.
    ASSERT_EQ(s->SetProperty(name, value), QOR_OK);
}

// name=value pairs in storage order (ints and strings).
std::vector<std::wstring> Contents(QORPropertyStorage* s) {
    std::vector<std::wstring> out;
    for (qor_size i = 0; i < s->GetPropertyCount(); ++i) {
        wchar_t name[64];
        QORVariant v;
        EXPECT_EQ(s->GetPropertyAt(i, name, 64, &v), QOR_OK);
        out.push_back(std::wstring(name) + L"=" +
                      (v.type == QOR_VARIANT_STRING ? std::wstring(v.stringVal) : std::to_wstring(v.int64Val)));
    }
    return out;
}

// Keeps names in the order the changes are reported. The storage is given a raw pointer to it, so
// it has to be removed before it goes out of scope.
struct Recorder : QORPropertyStorageObserver {
    void OnPropertyChanged(QORPropertyStorage*, const wchar_t* name) override { names.push_back(name); }
    std::vector<std::wstring> names;
};

TEST(SurfaceProperties, CopyToReplacesOrMerges) {
    auto src = NewSurface();
    SetInt(src.Get(), L"A", 1);
    QORVariant text;
    ASSERT_EQ(QORVariantAssignString(&text, L"x"), QOR_OK);
    ASSERT_EQ(src->SetProperty(L"B", text), QOR_OK);
    // Setting a name again changes the value in its old place: A stays ahead of B in the expected
    // list.
    SetInt(src.Get(), L"A", 3);

    auto replaced = NewSurface();
    SetInt(replaced.Get(), L"C", 2);
    // With false the destination loses what it had, so C disappears.
    ASSERT_EQ(src->CopyTo(replaced.Get(), false), QOR_OK);
    EXPECT_EQ(Contents(replaced.Get()), (std::vector<std::wstring>{L"A=3", L"B=x"}));

    auto merged = NewSurface();
    SetInt(merged.Get(), L"C", 2);
    SetInt(merged.Get(), L"A", 9);
    Recorder recorder;
    ASSERT_EQ(merged->AddObserver(&recorder), QOR_OK);
    // With true C stays, A changes from 9 to 3 in its own position and B is appended. The observer
    // hears of A and B but not of the untouched C.
    ASSERT_EQ(src->CopyTo(merged.Get(), true), QOR_OK);
    EXPECT_EQ(Contents(merged.Get()), (std::vector<std::wstring>{L"C=2", L"A=3", L"B=x"}));
    EXPECT_EQ(recorder.names, (std::vector<std::wstring>{L"A", L"B"}));
    ASSERT_EQ(merged->RemoveObserver(&recorder), QOR_OK);
    EXPECT_EQ(merged->RemoveObserver(&recorder), QOR_NOT_FOUND);

    // The source's strings are copies: changing the source leaves the copy.
    ASSERT_EQ(src->Clear(), QOR_OK);
    EXPECT_EQ(src->GetPropertyCount(), 0u);
    EXPECT_EQ(Contents(replaced.Get()), (std::vector<std::wstring>{L"A=3", L"B=x"}));
    // Replacing a list with itself must not empty it before reading it; both properties survive.
    EXPECT_EQ(replaced->CopyTo(replaced.Get(), false), QOR_OK);
    EXPECT_EQ(replaced->GetPropertyCount(), 2u);
    EXPECT_EQ(replaced->CopyTo(nullptr, false), QOR_INVALID_POINTER);
}

TEST(SurfaceProperties, LookupsAndAddTo) {
    auto s = NewSurface();
    SetInt(s.Get(), L"Long name", 5);
    EXPECT_TRUE(s->HasProperty(L"Long name"));
    EXPECT_FALSE(s->HasProperty(L"Long"));
    QORVariant v;
    EXPECT_EQ(s->GetProperty(L"Missing", &v), QOR_NOT_FOUND);
    ASSERT_EQ(s->GetProperty(L"Long name", &v), QOR_OK);
    EXPECT_EQ(v.int64Val, 5);
    // The name has 9 characters and needs a tenth for the terminator, so this buffer is one short.
    wchar_t small[9];
    EXPECT_EQ(s->GetPropertyAt(0, small, 9, &v), QOR_INVALID_ARGUMENT);
    // One property is stored, so index 1 is past the end, and that is reported even though no name
    // buffer is given.
    EXPECT_EQ(s->GetPropertyAt(1, nullptr, 0, &v), QOR_OUT_OF_RANGE);

    auto dst = NewSurface();
    SetInt(dst.Get(), L"Long name", 1);
    // False leaves a value the destination already has, so 1 stays; true, further down, overwrites
    // it with 5.
    ASSERT_EQ(s->AddTo(dst.Get(), false), QOR_OK);
    ASSERT_EQ(dst->GetProperty(L"Long name", &v), QOR_OK);
    EXPECT_EQ(v.int64Val, 1);
    ASSERT_EQ(s->AddTo(dst.Get(), true), QOR_OK);
    ASSERT_EQ(dst->GetProperty(L"Long name", &v), QOR_OK);
    EXPECT_EQ(v.int64Val, 5);
}

}  // namespace
