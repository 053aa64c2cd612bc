"""The trace-scope tool finds each function body of a source, and only those."""
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), '..', '..', '..', 'tools', 'tracescope'))
import tracescope  # noqa: E402

SOURCE = r'''
namespace {
constexpr uint16_t kFileId = 2999;
constexpr int Twice(int x) { return 2 * x; }
const char* kNames[] = {"a{", "b"};
auto kMake = [](int x) { return x + 1; };
class CLocal : public QObject {
    Q_OBJECT
public:
    explicit CLocal(int x) : x_{x} { Start(); }
    int Get() const { return x_; }
    bool operator==(const CLocal& other) const { return x_ == other.x_; }
private slots:
    void OnTimer() {}
private:
    enum class Kind { One, Two };
    int x_;
};
}  // namespace

CRynThing::CRynThing(QWidget* parent)
    : CBase(parent)
    , maker_([] { return Make(0); })
    , size_{1, 2}
{
    Build();
}

CRynThing::~CRynThing() = default;

int CRynThing::Count() const
{
    CVrxTraceScope trace(kFileId, 1);
    return count_;
}

CRynThing& CRynThing::operator+=(int n) { count_ += n; return *this; }
'''


class FunctionsOfASource(unittest.TestCase):
    def test_every_body_is_found_and_nothing_else(self):
        code = tracescope.blank_literals(SOURCE)
        found = {}
        for start, open_at, close, header in tracescope.functions(code):
            name = ' '.join(header.split())
            found[name] = code[open_at + 1:close].strip()
        constructor = ('CRynThing::CRynThing(QWidget* parent) : CBase(parent) , '
                       'maker_([] { return Make(0); }) , size_{1, 2}')
        self.assertEqual(sorted(found), sorted([
            'explicit CLocal(int x) : x_{x}',
            'int Get() const',
            'bool operator==(const CLocal& other) const',
            'void OnTimer()',
            constructor,
            'int CRynThing::Count() const',
            'CRynThing& CRynThing::operator+=(int n)',
        ]))
        # The constructor's body is its own, not the lambda of an initialiser.
        self.assertEqual(found[constructor], 'Build();')

    def test_fix_opens_a_scope_first_in_each_body_with_the_next_numbers(self):
        import tempfile
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, 'RynThing.cpp')
            with open(path, 'w') as f:
                f.write('#include "music/RynThing.h"\n' + SOURCE)
            source = tracescope.Source(path)
            todo = source.needs()
            tracescope.apply([(source, 2999, todo)], {2999: [source]})
            fixed = tracescope.Source(path)
            self.assertEqual(fixed.needs(), [])  # empty bodies and the counted one stay as they are
            self.assertEqual(sorted(fixed.numbers), [1, 2, 3, 4, 5, 6])
            text = fixed.text
            self.assertIn('    , size_{1, 2}\n{\n    CVrxTraceScope trace(kFileId, ', text)
            self.assertIn('explicit CLocal(int x) : x_{x} {\n        CVrxTraceScope trace(kFileId, ', text)
            self.assertIn('void OnTimer() {}', text)
            self.assertIn('#include "common/VrxTraceScope.h"', text)


if __name__ == '__main__':
    unittest.main()
