// The page over gpsum's module: one input computed and explained as it is
// typed, and folders picked or dropped checked as `gpsum check -r` checks
// them.  Everything runs here; the files go only into the module's memory.
'use strict';

(function () {
    const $ = (id) => document.getElementById(id);
    const utf8 = new TextDecoder('utf-8');
    const encoder = new TextEncoder();

    // What the command writes to its standard output and error, byte by byte.
    let captured = { out: [], err: [] };
    let module = null;
    let layout = null;
    let drops = 0;
    let report = { lines: [], records: [], words: [], json: new Uint8Array(0), root: '' };

    // The bytes of an input: a string (as UTF-8), bytes, or an array of
    // byte values.  Anything else is a mistake, not an empty file.
    function bytesOf(input) {
        if (typeof input === 'string') return encoder.encode(input);
        if (input instanceof Uint8Array) return input;
        if (input instanceof ArrayBuffer) return new Uint8Array(input);
        if (ArrayBuffer.isView(input)) return new Uint8Array(input.buffer, input.byteOffset, input.byteLength);
        if (Array.isArray(input)) {
            // Uint8Array.from would wrap 300 to 44 and read "3" as 3.
            for (let i = 0; i < input.length; ++i) {
                const v = input[i];
                if (!Number.isInteger(v) || v < 0 || v > 255)
                    throw new TypeError('gpsum: an array of byte values holds integers 0 to 255, not ' +
                        (typeof v === 'string' ? JSON.stringify(v) : String(v)) + ' (at ' + i + ')');
            }
            return Uint8Array.from(input);
        }
        throw new TypeError('gpsum: an input is a string, bytes or an array of byte values, not ' +
            (input === null ? 'null' : typeof input));
    }

    // size bytes of the module's memory.  malloc's 0 is no memory: writing
    // there would overwrite the module itself from its first byte, so it is
    // a RangeError, as is a size that the module's 32-bit size_t would wrap.
    function allocate(size) {
        if (size >= 2 ** 32) throw new RangeError('gpsum: ' + size + ' bytes are more than the module can address');
        const at = module._malloc(Math.max(1, size));
        if (at === 0) throw new RangeError('gpsum: the module has no room for ' + size + ' bytes');
        return at;
    }

    // Calls f with the bytes copied into the module's memory.
    function withBytes(bytes, f) {
        const at = allocate(bytes.length);
        // Read after the malloc, which may have grown the memory.
        module.HEAPU8.set(bytes, at);
        try {
            return f(at, bytes.length);
        } finally {
            module._free(at);
        }
    }

    function cString(at, limit) {
        const heap = module.HEAPU8;
        let end = at;
        while (end < at + limit && heap[end] !== 0) ++end;
        return String.fromCharCode.apply(null, heap.subarray(at, end));
    }

    // gpsum_compute: the status and the bytes izvads.txt would hold (null
    // when the run stops and writes none), with the stop's two lines.
    function computeNow(bytes) {
        const out = allocate(layout.size);
        try {
            const code = withBytes(bytes, (at, n) => module._gpsum_compute(at, n, out));
            if (code !== 0) throw new Error('gpsum_compute: error ' + code);
            const status = module.HEAP32[(out + layout.status) >> 2];
            return {
                status: status,
                text: status === 3 ? null : cString(out + layout.text, layout.textSize),
                stop: cString(out + layout.stopLines, layout.reason - layout.stopLines),
                reason: cString(out + layout.reason, layout.size - layout.reason),
            };
        } finally {
            module._free(out);
        }
    }

    // gpsum_explain: the record of `gpsum explain --json` for the bytes.
    function explainNow(bytes) {
        const slot = allocate(4);
        try {
            const code = withBytes(bytes, (at, n) => module._gpsum_explain(at, n, slot));
            if (code !== 0) throw new Error('gpsum_explain: error ' + code);
            const json = module.HEAP32[slot >> 2];
            const text = module.UTF8ToString(json);
            module._gpsum_free(json);
            return JSON.parse(text);
        } finally {
            module._free(slot);
        }
    }

    // Each string into the module's memory as NUL-ended UTF-8, its address
    // pushed onto pointers, which the caller frees (after an error too).
    function copyStrings(strings, pointers) {
        for (const string of strings) {
            const size = module.lengthBytesUTF8(string) + 1;
            pointers.push(allocate(size));
            module.stringToUTF8(string, pointers[pointers.length - 1], size);
        }
    }

    // The gpsum command with these words, in the module's folder dir; with
    // bothForms, each record's text lines then its JSON line.
    function command(dir, words, bothForms = false) {
        module.FS.chdir(dir);
        captured = { out: [], err: [] };
        const all = ['gpsum'].concat(words);
        const pointers = [];
        let status;
        try {
            copyStrings(all, pointers);
            const argv = allocate(4 * (all.length + 1));
            pointers.push(argv);
            for (let i = 0; i < all.length; ++i) module.HEAP32[(argv >> 2) + i] = pointers[i];
            module.HEAP32[(argv >> 2) + all.length] = 0;
            const call = bothForms ? module._gpsum_page_command_both_forms : module._gpsum_page_command;
            status = call(all.length, argv);
        } finally {
            pointers.forEach((at) => module._free(at));
        }
        return { status: status, out: Uint8Array.from(captured.out), err: utf8.decode(Uint8Array.from(captured.err)) };
    }

    // A check's output in both forms: each record's text line, then its JSON
    // line.  The lines of each form, and the JSON lines' bytes as they are.
    function formsOf(bytes) {
        const text = [];
        const json = [];
        let start = 0;
        for (let i = 0; i < bytes.length; ++i) {
            if (bytes[i] !== 10) continue;
            (text.length === json.length ? text : json).push(bytes.subarray(start, i + 1));
            start = i + 1;
        }
        const jsonBytes = new Uint8Array(json.reduce((n, line) => n + line.length, 0));
        json.reduce((at, line) => (jsonBytes.set(line, at), at + line.length), 0);
        return {
            lines: text.map((line) => utf8.decode(line.subarray(0, line.length - 1))),
            records: json.map((line) => JSON.parse(utf8.decode(line))),
            json: jsonBytes,
        };
    }

    // --- One input ---

    function showInput() {
        const bytes = encoder.encode($('input').value);
        const r = computeNow(bytes);
        $('result').textContent = r.text === null ? '(none: the run stops)' : r.text;
        $('status').textContent = String(r.status) + (r.reason ? ' (' + r.reason + ')' : '');
        $('stop').textContent = r.stop;
        module.FS.writeFile('/box/ievads.txt', bytes);
        const explained = command('/box', ['explain', '.']);
        $('explanation').textContent = utf8.decode(explained.out) + explained.err;
    }

    // --- Folders ---

    // Whether gpsum reads a file of this name, by the module's own rule.
    const wanted = (name) =>
        withBytes(encoder.encode(name + '\0'), (at) => module._gpsum_page_names_a_file(at)) === 1;

    // Puts the files into a fresh folder of the module's memory: every
    // directory on their paths, and the contents of the two files gpsum
    // reads (matched ignoring ASCII case, as it matches them).
    async function store(files) {
        if (report.root !== '') {
            module.FS.chdir('/');  // a folder in use cannot be removed
            removeTree(report.root);
        }
        const root = '/drop' + ++drops;
        module.FS.mkdir(root);
        const tops = new Set();
        for (const f of files) {
            const parts = f.path.split('/').filter((p) => p !== '');
            if (parts.length === 0) continue;
            tops.add(parts[0]);
            const dir = parts.slice(0, f.isDirectory ? parts.length : parts.length - 1);
            if (dir.length > 0) module.FS.mkdirTree(root + '/' + dir.join('/'));
            if (!f.isDirectory && wanted(parts[parts.length - 1])) {
                const path = root + '/' + parts.join('/');
                module.FS.writeFile(path, new Uint8Array(await f.file.arrayBuffer()));
                // The file's own time, not the moment it was copied here: a
                // check weighs which of the two files is the newer.
                module.FS.utime(path, f.file.lastModified, f.file.lastModified);
            }
        }
        return { root: root, tops: Array.from(tops).sort() };
    }

    // The files of the folders checked before, which the new ones replace.
    function removeTree(path) {
        const FS = module.FS;
        for (const name of FS.readdir(path)) {
            if (name === '.' || name === '..') continue;
            const entry = path + '/' + name;
            if (FS.isDir(FS.stat(entry).mode)) removeTree(entry);
            else FS.unlink(entry);
        }
        FS.rmdir(path);
    }

    async function checkFiles(files) {
        try {
            await checkStored(files);
        } catch (error) {
            $('warnings').textContent = 'The folders could not be checked: ' + error;
        }
    }

    // What the page says of the folders goes to the Folders section, beside
    // their counts; the status line at the top keeps the version.
    async function checkStored(files) {
        $('counts').textContent = 'Checking…';
        $('warnings').textContent = '';
        const stored = await store(files);
        if (stored.tops.length === 0) {
            report = { lines: [], records: [], words: [], json: new Uint8Array(0), root: stored.root };
            showReport();
            $('save').disabled = true;
            $('counts').textContent = 'Nothing to check.';
            return;
        }
        // After '--', a folder named '-q' or '--json' is a folder.
        const checked = command(stored.root, ['check', '-r', '--'].concat(stored.tops), true);
        report = formsOf(checked.out);
        report.words = report.records.map(diagnosisWords);
        report.root = stored.root;
        showReport();
        $('save').disabled = report.records.length === 0;
        // The check's WARNING lines.
        $('warnings').textContent = checked.err.trim();
    }

    // Why a FAILED folder's izvads.txt differs, in the words of its text
    // line, which the module's report code gives; '' where nothing says why.
    function diagnosisWords(record) {
        if (record.type !== 'folder' || record.ok || !record.diagnosis) return '';
        const pointers = [];
        try {
            copyStrings([record.diagnosis, record.input, record.output], pointers);
            const words = module._gpsum_page_diagnosis_words(...pointers);
            if (words === 0) throw new RangeError('gpsum: the module has no room for the words of a diagnosis');
            const text = module.UTF8ToString(words);
            module._free(words);
            return text;
        } finally {
            pointers.forEach((at) => module._free(at));
        }
    }

    // The records' count under a verdict, with its kinds, the most first
    // (of as many, the first to come first): "12 OK (8 ok, 4 stops)".
    function verdictCount(records, word) {
        const kinds = new Map();
        for (const r of records) kinds.set(r.verdict, (kinds.get(r.verdict) || 0) + 1);
        const parts = Array.from(kinds).sort((a, b) => b[1] - a[1]).map(([kind, n]) => n + ' ' + kind);
        return records.length + ' ' + word + (parts.length ? ' (' + parts.join(', ') + ')' : '');
    }

    function showReport() {
        // The counts are of folders: an archive's own record (one the walk
        // passed over) is no folder.
        const records = report.records.filter((r) => r.type === 'folder');
        $('counts').textContent = records.length + ' folders: ' + verdictCount(records.filter((r) => r.ok), 'OK') +
            ', ' + verdictCount(records.filter((r) => !r.ok), 'FAILED');
        const onlyFailures = $('failures-only').checked;
        const list = $('report');
        list.textContent = '';
        report.lines.forEach((line, i) => {
            const record = report.records[i];
            const failed = record && (record.type === 'folder' ? !record.ok : record.status !== 0);
            if (onlyFailures && record && !failed) return;
            const item = document.createElement('li');
            const button = document.createElement('button');
            button.type = 'button';
            button.textContent = line;
            button.setAttribute('aria-pressed', 'false');
            if (failed) button.className = 'failed';
            button.addEventListener('click', () => explainFolder(record ? record.folder : '', button));
            item.appendChild(button);
            const words = report.words[i];
            if (words) {
                const note = document.createElement('span');
                note.className = 'diagnosis';
                note.textContent = words;
                item.appendChild(note);
            }
            list.appendChild(item);
        });
    }

    function explainFolder(folder, button) {
        for (const b of $('report').querySelectorAll('button')) b.setAttribute('aria-pressed', 'false');
        button.setAttribute('aria-pressed', 'true');
        const explained = command(report.root, ['explain', '--', folder]);
        $('folder-name').textContent = folder;
        $('folder-explanation').textContent = utf8.decode(explained.out) + explained.err;
        $('folder-explanation').focus();
    }

    function saveReport() {
        const blob = new Blob([report.json], { type: 'application/x-ndjson' });
        const link = document.createElement('a');
        link.href = URL.createObjectURL(blob);
        link.download = 'gpsum-check.jsonl';
        document.body.appendChild(link);
        link.click();
        link.remove();
        setTimeout(() => URL.revokeObjectURL(link.href), 0);
    }

    // A dropped folder is read through its entries, every level of it; only
    // the two files gpsum reads are opened.  A name the browser cannot give
    // (bytes that are not UTF-8) comes as an empty one, whose directory
    // lists itself again: such an entry is counted in skipped, not entered.
    const entriesOf = (reader) => new Promise((done, fail) => reader.readEntries(done, fail));
    const fileOf = (entry) => new Promise((done, fail) => entry.file(done, fail));

    async function readEntry(entry, path, into, skipped) {
        if (entry.name === '') {
            skipped.push(path);
            return;
        }
        if (entry.isFile) {
            const file = wanted(entry.name) ? await fileOf(entry) : null;
            into.push({ path: path + entry.name, file: file, isDirectory: false });
            return;
        }
        into.push({ path: path + entry.name, isDirectory: true });
        const reader = entry.createReader();
        for (let entries = await entriesOf(reader); entries.length > 0; entries = await entriesOf(reader)) {
            for (const e of entries) await readEntry(e, path + entry.name + '/', into, skipped);
        }
    }

    async function dropped(event) {
        event.preventDefault();
        $('drop').classList.remove('over');
        const entries = Array.from(event.dataTransfer.items || [])
            .map((item) => (item.webkitGetAsEntry ? item.webkitGetAsEntry() : null))
            .filter((e) => e !== null);
        const files = [];
        const skipped = [];
        try {
            for (const e of entries) await readEntry(e, '', files, skipped);
        } catch (error) {
            $('warnings').textContent = 'The dropped folders could not be read: ' + error;
            return;
        }
        await checkFiles(files);
        if (skipped.length > 0) {
            const warnings = $('warnings');
            const note = 'Left out, as the browser gives no name for them: ' + skipped.length + ' entries (in ' +
                Array.from(new Set(skipped)).sort().join(', ') + ')';
            warnings.textContent += (warnings.textContent ? '\n' : '') + note;
        }
    }

    function picked() {
        const files = Array.from($('picker').files).map((file) => ({
            path: file.webkitRelativePath || file.name,
            file: file,
            isDirectory: false,
        }));
        checkFiles(files);
    }

    const ready = gpsumModule({
        // No command here reads its standard input: it is empty.
        stdin: () => null,
        stdout: (b) => { if (b !== null && b !== undefined) captured.out.push(b & 255); },
        stderr: (b) => { if (b !== null && b !== undefined) captured.err.push(b & 255); },
    }).then((m) => {
        module = m;
        const at = m._gpsum_page_outcome_layout();
        const word = (i) => m.HEAPU32[(at >> 2) + i];
        layout = {
            size: word(0), status: word(1), fault: word(2), text: word(3), faultName: word(4),
            stopLines: word(5), reason: word(6), textSize: word(7),
        };
        m.FS.mkdir('/box');
        return m;
    });

    window.gpsum = {
        ready: ready,
        compute: async (bytes) => {
            await ready;
            const r = computeNow(bytesOf(bytes));
            return { status: r.status, text: r.text };
        },
        explain: async (bytes) => {
            await ready;
            return explainNow(bytesOf(bytes));
        },
    };

    ready.then(() => {
        $('input').addEventListener('input', showInput);
        $('picker').addEventListener('change', picked);
        $('failures-only').addEventListener('change', showReport);
        $('save').addEventListener('click', saveReport);
        const drop = $('drop');
        drop.addEventListener('dragover', (e) => { e.preventDefault(); drop.classList.add('over'); });
        drop.addEventListener('dragleave', () => drop.classList.remove('over'));
        drop.addEventListener('drop', dropped);
        drop.addEventListener('keydown', (e) => {
            if (e.key === 'Enter' || e.key === ' ') { e.preventDefault(); $('picker').click(); }
        });
        showInput();
        $('page-status').textContent = 'Ready: gpsum ' + versionText() + ', wasm32, software arithmetic.';
    }, (error) => {
        $('page-status').textContent = 'The module did not load: ' + error;
    });

    function versionText() {
        const r = command('/box', ['--version']);
        return utf8.decode(r.out).split('\n')[0].replace(/^gpsum\s*/, '');
    }
})();
