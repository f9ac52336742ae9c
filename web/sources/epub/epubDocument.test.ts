// @vitest-environment jsdom
import { Blob as NodeBlob, File as NodeFile } from 'node:buffer';
import { concatBytes } from '@noble/hashes/utils.js';
import { IDBFactory } from 'fake-indexeddb';
import { Deflate, zipSync, strToU8 } from 'fflate';
import { describe, expect, it } from 'vitest';
import { hasUnsafeTableMarkup } from '../store/documentValidation';
import { ReadableSourceStore } from '../store/readableSourceStore';
import { parseEpubDocument, readEpubFile } from './epubDocument';
import { buildBook, onePixelPng, rawZip, bookEntries, type BookSpec, type RawEntry } from './testing/epubFixtures';
import { inflateInputChunk, inflateStep, inflateWithin, uncompressedSumLimit } from './zipArchive';

// jsdom's Blob cannot be read back; the web view's can, and Node's behaves like it.
Object.assign(globalThis, { Blob: NodeBlob, File: NodeFile });

const chapter = (body: string, href = 'ch1.xhtml', title?: string) => ({ href, body, title });
const simple = (body: string): BookSpec => ({ chapters: [chapter(body)] });
const refusal = (code: string, message: string | RegExp) => expect.objectContaining({ name: 'ReadableSourceError', code, message: typeof message === 'string' ? message : expect.stringMatching(message) });
const withExtra = (...extra: RawEntry[]) => buildBook({ ...simple('<p>Text</p>'), extra });

const fontObfuscation = { idpf: 'http://www.idpf.org/2008/embedding', adobe: 'http://ns.adobe.com/pdf/enc#RC' };

/** An encryption file naming one resource, as an entry of the book. */
function encryption(uri: string, algorithm: string, name = 'META-INF/encryption.xml'): RawEntry {
  return {
    name,
    data:
      '<encryption xmlns="urn:oasis:names:tc:opendocument:xmlns:container" xmlns:enc="http://www.w3.org/2001/04/xmlenc#">' +
      `<enc:EncryptedData><enc:EncryptionMethod Algorithm="${algorithm}"/><enc:CipherData><enc:CipherReference URI="${uri}"/></enc:CipherData></enc:EncryptedData></encryption>`,
  };
}

/** Manifest items of a non-XHTML type, each falling back to the next id; the last falls back to `last`. */
function fallbackChain(ids: string[], last?: string): string {
  return ids
    .map((id, n) => {
      const next = n + 1 < ids.length ? ids[n + 1] : last;
      return n > 0 && ids.indexOf(id) < n ? '' : `<item id="${id}" href="${id}.xml" media-type="application/x-dtbook+xml"${next ? ` fallback="${next}"` : ''}/>`;
    })
    .join('');
}

const svgNamespaces = 'xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink"';

/** A book of two XHTML chapters with an SVG page between them. */
function withSvgPage(svg: string, extra: RawEntry[] = []): Uint8Array {
  return buildBook({
    chapters: [chapter('<p>Before</p>', 'a.xhtml'), chapter('<p>After</p>', 'b.xhtml')],
    manifest: '<item id="svg" href="page.svg" media-type="image/svg+xml"/>',
    spine: '<itemref idref="c0"/><itemref idref="svg"/><itemref idref="c1"/>',
    extra: [{ name: 'OEBPS/page.svg', data: `<svg ${svgNamespaces} viewBox="0 0 100 100">${svg}</svg>` }, ...extra],
  });
}

function repeated(count: number, make: (n: number) => string): string {
  return Array.from({ length: count }, (_, n) => make(n)).join('');
}

describe('parseEpubDocument refuses', () => {
  it.each<[string, () => Uint8Array, ReturnType<typeof refusal>]>([
    ['an entry ../x', () => withExtra({ name: '../x', data: 'x' }), refusal('epub-unsafe-entry', 'EPUB ZIP entry traverses its archive root: ../x')],
    ['an entry /x', () => withExtra({ name: '/x', data: 'x' }), refusal('epub-unsafe-entry', 'EPUB ZIP entry path is unsafe: /x')],
    ['an entry C:x', () => withExtra({ name: 'C:x', data: 'x' }), refusal('epub-unsafe-entry', 'EPUB ZIP entry path is unsafe: C:x')],
    ['an entry a//b', () => withExtra({ name: 'a//b', data: 'x' }), refusal('epub-unsafe-entry', 'EPUB ZIP entry contains an empty path segment: a//b')],
    ['an entry with a NUL', () => withExtra({ name: 'a\0b', data: 'x' }), refusal('epub-unsafe-entry', 'EPUB ZIP entry contains a NUL byte: a\0b')],
    ['a\\b beside a/b', () => withExtra({ name: 'a/b', data: 'x' }, { name: 'a\\b', data: 'y' }), refusal('epub-malformed', 'EPUB ZIP contains duplicate entry: a/b')],
    ['an encrypted flag in the directory', () => withExtra({ name: 'x', data: 'x', centralFlags: 1 }), refusal('epub-encrypted', 'Encrypted EPUB ZIP entries are not supported for local reading.')],
    ['an encrypted flag in a local header only', () => withExtra({ name: 'x', data: 'x', localFlags: 1 }), refusal('epub-encrypted', 'Encrypted EPUB ZIP entries are not supported for local reading.')],
    ['a rights file in any letter case', () => withExtra({ name: 'META-INF/Rights.XML', data: '<r/>' }), refusal('epub-encrypted', 'Encrypted or DRM-protected EPUBs are not supported for local reading.')],
    ['a fixed layout by property', () => buildBook({ ...simple('<p>x</p>'), metadata: '<meta property="rendition:layout"> Pre-Paginated </meta>' }), refusal('epub-fixed-layout', 'Fixed-layout EPUBs are not supported by the reflow reader.')],
    ['a fixed layout by name', () => buildBook({ ...simple('<p>x</p>'), metadata: '<meta name="rendition:layout" content="pre-paginated"/>' }), refusal('epub-fixed-layout', 'Fixed-layout EPUBs are not supported by the reflow reader.')],
    ['2,001 entries', () => withExtra(...Array.from({ length: 1997 }, (_, n) => ({ name: `f${n}`, data: '', method: 0 as const }))), refusal('epub-bounds', 'EPUB contains more than 2000 files.')],
    ['an entry declaring more than 5 MiB', () => withExtra({ name: 'big', data: 'x', declaredSize: 5_242_881 }), refusal('epub-bounds', 'EPUB ZIP entry exceeds 5242880 bytes: big')],
    ['declared compressed sizes over 10 MiB', () => withExtra(...[1, 2, 3].map((n) => ({ name: `c${n}`, data: 'x', declaredCompressedSize: 4_000_000 }))), refusal('epub-bounds', 'EPUB ZIP size limits were exceeded before decompression.')],
    ['declared sizes over 40 MiB', () => withExtra(...Array.from({ length: 9 }, (_, n) => ({ name: `u${n}`, data: 'x', declaredSize: 5_000_000 }))), refusal('epub-bounds', 'EPUB ZIP size limits were exceeded before decompression.')],
    ['a stored entry whose sizes differ', () => withExtra({ name: 's', data: 'abc', method: 0, declaredSize: 2 }), refusal('epub-malformed', /^EPUB ZIP cannot be read: stored entry sizes differ/)],
    ['a deflated entry shorter than declared', () => withExtra({ name: 'short', data: 'abc', declaredSize: 10 }), refusal('epub-malformed', /^EPUB ZIP cannot be read: entry ends before its declared size/)],
    ['bytes that are no ZIP', () => strToU8('not a zip file at all, not at all'), refusal('epub-malformed', 'EPUB ZIP cannot be read: no end of central directory record')],
    ['no container', () => rawZip([{ name: 'mimetype', data: 'application/epub+zip' }]), refusal('epub-malformed', 'EPUB is missing META-INF/container.xml.')],
    ['a container without full-path', () => rawZip([{ name: 'META-INF/container.xml', data: '<container><rootfile full-path=" "/></container>' }]), refusal('epub-malformed', 'EPUB container has no rootfile full-path.')],
    ['a rootfile outside the archive', () => rawZip([{ name: 'META-INF/container.xml', data: '<container><rootfile full-path="../x.opf"/></container>' }]), refusal('epub-unsafe-entry', 'EPUB reference escapes its archive root: ../x.opf')],
    ['malformed package XML', () => rawZip(bookEntries(simple('<p>x</p>')).map((e) => (e.name === 'OEBPS/content.opf' ? { ...e, data: '<package><unclosed></package>' } : e))), refusal('epub-malformed', 'EPUB XML is malformed: OEBPS/content.opf')],
    ['a spine item without media type', () => buildBook({ ...simple('<p>x</p>'), manifest: '<item id="x" href="x.xhtml"/>', spine: '<itemref idref="x"/>' }), refusal('epub-malformed', 'EPUB manifest item is missing id, href, or media type.')],
    ['a repeated manifest id that the spine names', () => buildBook({ ...simple('<p>x</p>'), manifest: '<item id="c0" href="x.png" media-type="image/png"/>' }), refusal('epub-malformed', 'EPUB manifest contains duplicate id: c0')],
    ['an external spine document', () => buildBook({ ...simple('<p>x</p>'), manifest: '<item id="w" href="https://example.test/a.xhtml" media-type="application/xhtml+xml"/>', spine: '<itemref idref="w"/>' }), refusal('epub-unsafe-entry', 'EPUB reference is external or absolute: https://example.test/a.xhtml')],
    ['a spine document that climbs out of the archive', () => buildBook({ ...simple('<p>x</p>'), manifest: '<item id="w" href="../../a.xhtml" media-type="application/xhtml+xml"/>', spine: '<itemref idref="w"/>' }), refusal('epub-unsafe-entry', 'EPUB reference escapes its archive root: ../../a.xhtml')],
    ['an encrypted spine document', () => withExtra(encryption('OEBPS/ch1.xhtml', fontObfuscation.idpf)), refusal('epub-encrypted', 'Encrypted or DRM-protected EPUBs are not supported for local reading.')],
    ['an encrypted package', () => withExtra(encryption('OEBPS/content.opf', 'http://www.w3.org/2001/04/xmlenc#aes128-cbc')), refusal('epub-encrypted', 'Encrypted or DRM-protected EPUBs are not supported for local reading.')],
    ['an encryption file that is no XML', () => withExtra({ name: 'META-INF/encryption.xml', data: '<encryption>' }), refusal('epub-encrypted', 'Encrypted or DRM-protected EPUBs are not supported for local reading.')],
    ['an encryption entry without a reference', () => withExtra({ name: 'meta-inf/ENCRYPTION.xml', data: '<encryption><EncryptedData><EncryptionMethod Algorithm="x"/></EncryptedData></encryption>' }), refusal('epub-encrypted', 'Encrypted or DRM-protected EPUBs are not supported for local reading.')],
    ['a fallback chain that loops', () => buildBook({ ...simple('<p>x</p>'), manifest: fallbackChain(['a', 'b', 'a']), spine: '<itemref idref="a"/>' }), refusal('epub-malformed', 'EPUB spine item fallback chain loops: a')],
    ['a fallback chain of 40 steps', () => buildBook({ ...simple('<p>x</p>'), manifest: fallbackChain(Array.from({ length: 41 }, (_, n) => `f${n}`), 'c0'), spine: '<itemref idref="f0"/>' }), refusal('epub-bounds', 'EPUB spine item fallback chain exceeds 32 steps: f0')],
    ['a fallback chain that ends without XHTML', () => buildBook({ ...simple('<p>x</p>'), manifest: fallbackChain(['a', 'b']), spine: '<itemref idref="a"/>' }), refusal('epub-unsupported', 'EPUB spine item is not XHTML or HTML: application/x-dtbook+xml')],
    ['an empty spine', () => buildBook({ ...simple('<p>x</p>'), spine: '' }), refusal('epub-malformed', 'EPUB spine is empty.')],
    ['a spine of 501 itemrefs', () => buildBook({ ...simple('<p>x</p>'), spine: repeated(501, () => '<itemref idref="c0"/>') }), refusal('epub-bounds', 'EPUB spine contains more than 500 items.')],
    ['an itemref without idref', () => buildBook({ ...simple('<p>x</p>'), spine: '<itemref/>' }), refusal('epub-malformed', 'EPUB spine item is missing idref.')],
    ['an itemref of a missing item', () => buildBook({ ...simple('<p>x</p>'), spine: '<itemref idref="nope"/>' }), refusal('epub-malformed', 'EPUB spine references missing manifest item: nope')],
    ['a spine item that is an image', () => buildBook({ ...simple('<p>x</p>'), manifest: '<item id="i" href="a.png" media-type="image/png"/>', spine: '<itemref idref="i"/>' }), refusal('epub-unsupported', 'EPUB spine item is not XHTML or HTML: image/png')],
    ['a missing spine document', () => rawZip(bookEntries(simple('<p>x</p>')).filter((e) => e.name !== 'OEBPS/ch1.xhtml')), refusal('epub-malformed', 'EPUB is missing required entry: OEBPS/ch1.xhtml')],
    ['a spine document of 20,001 elements', () => buildBook(simple(repeated(20_000, () => '<i>x</i>'))), refusal('epub-bounds', 'EPUB spine OEBPS/ch1.xhtml contains more than 20000 DOM elements.')],
    ['nesting 513 levels below the body', () => buildBook(simple(`${'<div>'.repeat(513)}x${'</div>'.repeat(513)}`)), refusal('epub-bounds', 'EPUB spine OEBPS/ch1.xhtml exceeds the 512-level DOM depth limit.')],
    ['a book of 20,001 blocks', () => buildBook({ chapters: [chapter(repeated(10_000, () => '<p>a</p>'), 'a.xhtml'), chapter(repeated(10_001, () => '<p>b</p>'), 'b.xhtml')] }), refusal('epub-bounds', 'EPUB contains more than 20000 readable blocks.')],
    ['one 4 MiB image shown 16 times', () => buildBook({ ...simple(repeated(16, () => '<img src="big.png" alt="x"/>')), extra: [{ name: 'OEBPS/big.png', data: new Uint8Array(4_000_000), method: 0 }] }), refusal('epub-bounds', 'EPUB readable representation exceeds 62914560 bytes.')],
    ['a reference in bad percent encoding', () => buildBook(simple('<img src="%E0%A4%A.png"/>')), refusal('epub-malformed', 'EPUB path is not valid URL encoding: OEBPS/ch1.xhtml#%E0%A4%A.png')],
  ])('%s', async (_, make, expected) => {
    await expect(parseEpubDocument(make())).rejects.toEqual(expected);
  });

  it('a file over 10 MiB before reading it', async () => {
    const file = new File([new Uint8Array(10_485_761)], 'big.epub');
    await expect(readEpubFile(file)).rejects.toEqual(refusal('epub-bounds', 'EPUB compressed bytes exceed 10485760 bytes.'));
  });
});

// One generated book per fault that refused a readable book or lost its text: the blocks of
// every section and the warnings the book opens with.
const longDataUrl = `data:image/png;base64,${'A'.repeat(3000)}`;
const faults: Array<[string, () => Uint8Array, string[], string[]]> = [
  ['a stylesheet with an absolute path', () => buildBook({ ...simple('<p>Text</p>'), manifest: '<item id="css" href="/styles/book.css" media-type="text/css"/>' }),
    ['Text'], ['略過無法使用的 EPUB 資源「/styles/book.css」：路徑指向書外，未載入']],
  ['a font that climbs out of the container', () => buildBook({ ...simple('<p>Text</p>'), manifest: '<item id="font" href="../../fonts/a.otf" media-type="font/otf"/>' }),
    ['Text'], ['略過無法使用的 EPUB 資源「../../fonts/a.otf」：路徑指向書外，未載入']],
  ['a manifest item without a media type and a repeated id outside the spine', () => buildBook({ ...simple('<p>Text</p>'), manifest: '<item id="x" href="x.png"/><item id="y" href="a.css" media-type="text/css"/><item id="y" href="b.css" media-type="text/css"/>' }),
    ['Text'], ['略過無法使用的 EPUB 資源「x.png」：缺少 id、路徑或媒體類型', '略過無法使用的 EPUB 資源「y」：id 重複']],
  ['fonts obfuscated by the IDPF algorithm', () => withExtra({ name: 'OEBPS/a.otf', data: 'font' }, encryption('OEBPS/a.otf', fontObfuscation.idpf)),
    ['Text'], []],
  ['fonts obfuscated by the Adobe algorithm, named in a lower-case file', () => withExtra({ name: 'OEBPS/a.otf', data: 'font' }, encryption('OEBPS/a.otf', fontObfuscation.adobe, 'meta-inf/encryption.xml')),
    ['Text'], []],
  ['an encrypted image beside readable text', () => buildBook({ ...simple('<p>Text</p><img src="a.png" alt="Map"/>'), extra: [{ name: 'OEBPS/a.png', data: onePixelPng, method: 0 }, encryption('OEBPS/a.png', 'http://www.w3.org/2001/04/xmlenc#aes256-cbc')] }),
    ['Text', 'Map'], ['略過不支援的 EPUB 圖片「OEBPS/a.png」：圖片已加密，未載入']],
  ['a spine item with an XHTML fallback', () => buildBook({ ...simple('<p>Text</p>'), manifest: fallbackChain(['dtb', 'svg'], 'c0').replace('application/x-dtbook+xml', 'image/svg+xml'), spine: '<itemref idref="dtb"/>' }),
    ['Text'], []],
  ['MathML with and without alttext', () => buildBook(simple(
    '<p>Where <math xmlns="http://www.w3.org/1998/Math/MathML" alttext="x = a + b"><mi>x</mi><mo>=</mo><mi>a</mi><mo>+</mo><mi>b</mi></math> holds.</p>' +
      '<div><math xmlns="http://www.w3.org/1998/Math/MathML"><semantics><mrow><mi>E</mi><mo>=</mo><mi>m</mi><msup><mi>c</mi><mn>2</mn></msup></mrow><annotation encoding="application/x-tex">E=mc^2</annotation></semantics></math></div>',
  )), ['Where x = a + b holds.', 'E=mc2'], []],
  ['text standing beside elements in a container', () => buildBook(simple(
    '<div>The sentence ends <em>here</em>.<p>A paragraph.</p>Then more <a href="#n">text</a> follows</div><section><span>Lead</span> and tail</section>',
  )), ['The sentence ends here.', 'A paragraph.', 'Then more text follows', 'Lead and tail'], []],
  ['an image with a long data: address', () => buildBook(simple(`<img src="${longDataUrl}" alt="Chart"/>`)),
    ['Chart'], [`略過不支援的 EPUB 圖片「${longDataUrl.slice(0, 80)}…」：圖片路徑不安全，未載入`]],
  ['an SVG page between XHTML pages, read by its text elements', () => withSvgPage(
    '<title>Map page</title><desc>A map</desc><defs><text id="t">Defined only</text></defs><script>alert(1)</script>' +
      '<text x="1" y="10" onclick="x()">Line <tspan font-weight="bold">one</tspan></text><g><text x="1" y="20"><tspan>Line</tspan> <tspan>two</tspan></text></g>',
  ), ['Before', 'Line one', 'Line two', 'After'], []],
  ['an SVG page of raster images and a caption', () => withSvgPage('<image width="100" height="90" xlink:href="cover.png"/><image href="../../up.png"/><text y="95">Caption</text>', [{ name: 'OEBPS/cover.png', data: onePixelPng, method: 0 }]),
    ['Before', '圖片 1', '圖片 2', 'Caption', 'After'], ['略過不支援的 EPUB 圖片「../../up.png」：圖片路徑不安全，未載入']],
  ['an SVG page whose fallback reaches no XHTML', () => buildBook({
    ...simple('<p>Text</p>'),
    manifest: '<item id="svg" href="page.svg" media-type="image/svg+xml" fallback="dtb"/><item id="dtb" href="p.xml" media-type="application/x-dtbook+xml"/>',
    spine: '<itemref idref="svg"/><itemref idref="c0"/>',
    extra: [{ name: 'OEBPS/page.svg', data: `<svg ${svgNamespaces}><text>Drawn</text></svg>` }],
  }), ['Drawn', 'Text'], []],
  ['an SVG page of a drawing alone, kept as a figure', () => withSvgPage('<title>Diagram</title><circle r="4"/>'),
    ['Before', 'Diagram', 'After'], ['略過不支援的 EPUB 圖片「OEBPS/page.svg」：只支援 PNG、JPEG 與 WebP；SVG 與其他格式未載入']],
  ['thousands of empty manifest items and a missing image', () => buildBook({ ...simple('<p>Text</p><img src="gone.png" alt="Gone"/>'), manifest: '<item/>'.repeat(5000) }),
    ['Text', 'Gone'], [...Array<string>(20).fill('略過無法使用的 EPUB 資源「item」：缺少 id、路徑或媒體類型'), '另有 4981 項 EPUB 資源或圖片無法使用，已略過。']],
];

describe('parseEpubDocument reads books that it used to refuse or cut', () => {
  it.each(faults)('%s', async (_, make, texts, warnings) => {
    const document = await parseEpubDocument(make());
    expect(document.sections.flatMap((section) => section.blocks.map((block) => block.text))).toEqual(texts);
    expect(document.warnings ?? []).toEqual(warnings);
  });
});

describe('inflation', () => {
  function bomb(megabytes: number): Uint8Array {
    const parts: Uint8Array[] = [];
    const deflater = new Deflate({ level: 9 }, (chunk) => parts.push(chunk));
    const zeros = new Uint8Array(1_048_576);
    for (let n = 0; n < megabytes; n += 1) deflater.push(zeros, n === megabytes - 1);
    return concatBytes(...parts);
  }

  it('stops a bomb one input step past its declared size', async () => {
    const declared = 1_048_576;
    const result = await inflateWithin(bomb(64), declared);
    expect(result.overran).toBe(true);
    expect(result.inflated).toBeLessThanOrEqual(declared + inflateInputChunk * 1032);
  });

  it.each([0, 10 * 1_048_576, uncompressedSumLimit - 8 * 1_048_576, uncompressedSumLimit - 4_096 * 1_032, uncompressedSumLimit])(
    'inflates in steps whose largest output keeps an archive declaring %i bytes within the limit, or in the least step',
    (declaredSum) => {
      const step = inflateStep(declaredSum);
      expect(step).toBeGreaterThanOrEqual(inflateInputChunk);
      if (step > inflateInputChunk) expect(declaredSum + step * 1_032).toBeLessThanOrEqual(uncompressedSumLimit);
    },
  );

  it('refuses an entry that inflates past its declared size', async () => {
    const entries = bookEntries(simple('<p>x</p>'));
    const lying = rawZip([...entries, { name: 'bomb', data: new Uint8Array(8 * 1_048_576), declaredSize: 1_000_000 }]);
    await expect(parseEpubDocument(lying)).rejects.toEqual(refusal('epub-malformed', 'EPUB ZIP cannot be read: entry inflates past its declared size: bomb'));
  });
});

describe('parseEpubDocument reads', () => {
  it('an archive made by fflate, with ZIP64 records, and with the same ids every time', async () => {
    const files = Object.fromEntries(bookEntries(simple('<h1>Start</h1><p>Body</p>')).map((e) => [e.name as string, typeof e.data === 'string' ? strToU8(e.data) : e.data]));
    const plain = await parseEpubDocument(zipSync(files));
    const wide = await parseEpubDocument(buildBook(simple('<h1>Start</h1><p>Body</p>'), { zip64: true }));
    expect(wide.sections.map((s) => s.blocks.map((b) => [b.kind, b.text]))).toEqual([[['heading', 'Start'], ['paragraph', 'Body']]]);
    expect(plain.sections[0].blocks.map((b) => b.text)).toEqual(['Start', 'Body']);
    const bytes = buildBook(simple('<p>Body</p>'));
    const again = await parseEpubDocument(bytes.slice());
    expect(await parseEpubDocument(bytes)).toEqual(again);
    const changed = bytes.slice();
    changed[changed.length - 1] ^= 1;
    const other = await parseEpubDocument(changed).catch(() => parseEpubDocument(Uint8Array.from([...bytes, 0])));
    expect(other.hash).not.toBe(again.hash);
    expect(other.id).not.toBe(again.id);
    expect(other.sections[0].blocks[0].blockId).not.toBe(again.sections[0].blocks[0].blockId);
  });

  it('only text from scripts, iframes, handlers and javascript: links, and tables stripped of everything active', async () => {
    const document = await parseEpubDocument(
      buildBook(simple(
        '<script>alert(1)</script><iframe src="https://x.test/"></iframe><p onclick="steal()">Click <a href="javascript:alert(1)">here</a></p>' +
          '<table background="bg.png" onload="x()"><caption>Prices</caption><tr><td style="color:red">onload=x</td><td><img src="a.png" srcset="a.png 2x"/></td><td><a href="https://x.test/">link</a><![CDATA[ <script>raw</script> ]]><!-- note --></td></tr></table>',
      )),
    );
    const [paragraph, table] = document.sections[0].blocks;
    expect(paragraph).toMatchObject({ kind: 'paragraph', text: 'Click here' });
    expect(JSON.stringify(paragraph)).not.toMatch(/javascript|onclick/);
    expect(table).toMatchObject({ kind: 'source-table', text: 'Prices' });
    expect(table.sourceHtml).toMatch(/^<table[\s>]/);
    expect(hasUnsafeTableMarkup(table.sourceHtml!)).toBe(false);
    expect(table.sourceHtml).not.toMatch(/background|style=|srcset|src=|href|<script|<!--/);
    expect(table.sourceHtml).toContain('onload=x</td>');
    expect(table.sourceHtml).toContain('&lt;script&gt;raw&lt;/script&gt;');
    const store = await ReadableSourceStore.open('reader', new IDBFactory());
    const bytes = buildBook(simple('<table><tr><td>onload=x</td></tr></table>'));
    await expect(store.putSource(await parseEpubDocument(bytes), { originalBlob: new Blob([bytes as Uint8Array<ArrayBuffer>]) })).resolves.toBeDefined();
    await store.close();
  });

  it('images: local ones once per path; unsafe, unsupported and missing ones as warnings with a block each', async () => {
    const document = await parseEpubDocument(
      buildBook({
        ...simple('<img src="img/a.png" alt="A"/><img src="./img/a.png"/><img src="https://x.test/a.png"/><img src="data:image/png;base64,AA=="/><img src="../../up.png"/><img src="b.svg"/><img src="gone.png"/><img/><p>Text <img src="img/a.png"/></p>'),
        extra: [{ name: 'OEBPS/img/a.png', data: onePixelPng, method: 0 }, { name: 'OEBPS/b.svg', data: '<svg/>' }],
      }),
    );
    const blocks = document.sections[0].blocks;
    expect(blocks.map((b) => b.text)).toEqual(['A', '圖片 2', '圖片 3', '圖片 4', '圖片 5', '圖片 6', '圖片 7', '圖片 8', 'Text']);
    expect(blocks[0].imageDataUrl).toMatch(/^data:image\/png;base64,iVBOR/);
    expect(blocks[1].imageDataUrl).toBe(blocks[0].imageDataUrl);
    expect(blocks.slice(2, 8).every((b) => b.imageDataUrl === undefined)).toBe(true);
    expect(document.warnings).toEqual([
      '略過不支援的 EPUB 圖片「https://x.test/a.png」：圖片路徑不安全，未載入',
      '略過不支援的 EPUB 圖片「data:image/png;base64,AA==」：圖片路徑不安全，未載入',
      '略過不支援的 EPUB 圖片「../../up.png」：圖片路徑不安全，未載入',
      '略過不支援的 EPUB 圖片「OEBPS/b.svg」：只支援 PNG、JPEG 與 WebP；SVG 與其他格式未載入',
      '略過不支援的 EPUB 圖片「OEBPS/gone.png」：找不到本機 ZIP 圖片資源',
      '略過不支援的 EPUB 圖片「OEBPS/ch1.xhtml」：缺少圖片路徑',
    ]);
  });

  it('an SVG page as a section titled by its title, its raster image shown, and it can be stored', async () => {
    const bytes = withSvgPage('<title>Cover</title><image width="100" height="100" href="img/cover.png"/>', [{ name: 'OEBPS/img/cover.png', data: onePixelPng, method: 0 }]);
    const document = await parseEpubDocument(bytes);
    const page = document.sections[1];
    expect(page.title).toBe('Cover');
    expect(page.blocks).toEqual([expect.objectContaining({ kind: 'image', alt: '圖片 1', locator: { kind: 'epub-spine', spineHref: 'OEBPS/page.svg', blockIndex: 0 } })]);
    expect(page.blocks[0].imageDataUrl).toMatch(/^data:image\/png;base64,iVBOR/);
    const store = await ReadableSourceStore.open('reader', new IDBFactory());
    await expect(store.putSource(document, { originalBlob: new Blob([bytes as Uint8Array<ArrayBuffer>]) })).resolves.toBeDefined();
    await store.close();
  });

  it('a stored image holding a chance local-header signature with its flag bit set', async () => {
    const image = Uint8Array.from([...onePixelPng, 0x50, 0x4b, 0x03, 0x04, 0x14, 0x00, 0x01, 0x00, 0x00, 0x00]);
    const document = await parseEpubDocument(buildBook({ ...simple('<img src="a.png" alt="A"/>'), extra: [{ name: 'OEBPS/a.png', data: image, method: 0 }] }));
    expect(document.sections[0].blocks[0].imageDataUrl).toBeDefined();
  });

  it('candidates: a div keeps its text and its span\'s, a root of bare text is one block; titles fall back', async () => {
    const document = await parseEpubDocument(
      buildBook({
        title: 'The Book',
        chapters: [
          chapter('<div>loose <span>kept</span></div><ul><li>item <b>bold</b></li></ul>', 'a.xhtml', 'Titled'),
          chapter('<h2>Heading <i>two</i></h2><p>x</p>', 'b.xhtml'),
          chapter('plain text only', 'c.xhtml'),
          chapter('', 'd.xhtml'),
        ],
      }),
    );
    expect(document.sections.map((s) => [s.title, s.blocks.map((b) => b.text)])).toEqual([
      ['Titled', ['loose kept', 'item bold']],
      ['Heading two', ['Heading two', 'x']],
      ['The Book', ['plain text only']],
      ['The Book', []],
    ]);
    expect(JSON.parse(document.sourceText)).toEqual([
      { spineHref: 'OEBPS/a.xhtml', title: 'Titled', text: 'loose kept\n\nitem bold' },
      { spineHref: 'OEBPS/b.xhtml', title: 'Heading two', text: 'Heading two\n\nx' },
      { spineHref: 'OEBPS/c.xhtml', title: 'The Book', text: 'plain text only' },
      { spineHref: 'OEBPS/d.xhtml', title: 'The Book', text: '' },
    ]);
  });

  it('a book titled by its file name, a spine file with ".." in its name, a repeated itemref and a backslash entry; it can be stored', async () => {
    const bytes = rawZip(
      bookEntries({ title: '', chapters: [chapter('<p>One</p>', 'ch..1.xhtml')], spine: '<itemref idref="c0"/><itemref idref="c0"/>' }).map((e) =>
        e.name === 'OEBPS/ch..1.xhtml' ? { ...e, name: 'OEBPS\\ch..1.xhtml' } : e,
      ),
    );
    const document = await parseEpubDocument(bytes, 'C:\\books\\My Book.epub');
    expect(document.title).toBe('My Book');
    expect(document.sections).toHaveLength(1);
    expect(document.sections[0].blocks[0].locator).toEqual({ kind: 'epub-spine', spineHref: 'OEBPS/ch..1.xhtml', blockIndex: 0 });
    const store = await ReadableSourceStore.open('reader', new IDBFactory());
    await store.putSource(document, { originalBlob: new Blob([bytes as Uint8Array<ArrayBuffer>]) });
    expect((await store.getSource(document.id))?.document.id).toBe(document.id);
    await store.close();
  });

  it('a UTF-16 chapter by its byte-order mark', async () => {
    const text = '<?xml version="1.0" encoding="utf-16"?><html xmlns="http://www.w3.org/1999/xhtml"><body><p>中文段落</p></body></html>';
    const bytes = new Uint8Array(2 + text.length * 2);
    const view = new DataView(bytes.buffer);
    view.setUint16(0, 0xfeff, true);
    for (let i = 0; i < text.length; i += 1) view.setUint16(2 + i * 2, text.charCodeAt(i), true);
    const entries = bookEntries(simple('')).map((e) => (e.name === 'OEBPS/ch1.xhtml' ? { ...e, data: bytes } : e));
    expect((await parseEpubDocument(rawZip(entries))).sections[0].blocks[0].text).toBe('中文段落');
  });

  it('a directory entry is accepted', async () => {
    const document = await parseEpubDocument(withExtra({ name: 'OEBPS/img/', data: '', method: 0 }));
    expect(document.sections[0].blocks[0].text).toBe('Text');
  });
});

