// Turns the CNXML modules of one OpenStax chapter into a single print-ready HTML book.
//
// The chapter's first module is its introduction (the opener page); every other module is a
// numbered section. End-of-section apparatus (summary, review, critical-thinking and
// personal-application questions) is gathered at the end of the chapter as in the printed
// book, glossary definitions become the chapter's key terms, and the chapter-wide
// reference list is left out. Any element this converter does not know fails the build, so
// nothing of the source is dropped silently.
import { JSDOM } from 'jsdom';

export const CNXML_NS = 'http://cnx.rice.edu/cnxml';
const MDML_NS = 'http://cnx.rice.edu/mdml';

/** Image width, in pixels, that would fill the text column (the widest source images take nine tenths of it). */
const FULL_WIDTH_PIXELS = 820;

const END_MATTER = [
  { className: 'summary', title: 'Summary' },
  { className: 'review-questions', title: 'Review Questions' },
  { className: 'critical-thinking', title: 'Critical Thinking Questions' },
  { className: 'personal-application', title: 'Personal Application Questions' },
];
const DROPPED_SECTIONS = new Set(['references']);

export class CnxmlError extends Error {
  constructor(message) {
    super(message);
    this.name = 'CnxmlError';
    this.code = 'cnxml-unsupported';
  }
}

const { window } = new JSDOM('');

export function parseModule(xmlText, moduleId) {
  const doc = new window.DOMParser().parseFromString(xmlText, 'application/xml');
  const failure = doc.getElementsByTagName('parsererror')[0];
  if (failure) throw new CnxmlError(`${moduleId}: not well-formed XML: ${failure.textContent.trim()}`);
  const root = doc.documentElement;
  if (root.namespaceURI !== CNXML_NS || root.localName !== 'document') {
    throw new CnxmlError(`${moduleId}: not a CNXML document`);
  }
  return root;
}

const escapeText = (text) => text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
const escapeAttr = (text) => escapeText(text).replace(/"/g, '&quot;');

const childElements = (element) => Array.from(element.children);
const firstChild = (element, name, ns = CNXML_NS) =>
  childElements(element).find((child) => child.localName === name && child.namespaceURI === ns);
const classesOf = (element) => (element.getAttribute('class') ?? '').split(/\s+/).filter(Boolean);

/** Titles set in capitals in the source ("WHY STUDY PSYCHOLOGY?") are given the book's title case. */
const SMALL_WORDS = new Set(['a', 'an', 'and', 'as', 'at', 'by', 'for', 'from', 'in', 'of', 'on', 'or', 'the', 'to']);
export function bookTitleCase(title) {
  const words = title.trim().split(/\s+/);
  const shouting = title === title.toUpperCase() && /[A-Z]{3}/.test(title);
  return words
    .map((word, index) => {
      const lower = word.toLowerCase();
      if (index > 0 && SMALL_WORDS.has(lower)) return lower;
      if (!shouting) return word;
      return lower.charAt(0).toUpperCase() + lower.slice(1);
    })
    .join(' ');
}

/**
 * Numbers figures and tables in reading order, chapter-wide, as "Figure 1.3" / "Table 1.1".
 */
function numberFloats(modules, chapterNumber) {
  const labels = new Map();
  let figures = 0;
  let tables = 0;
  for (const { root } of modules) {
    for (const element of root.getElementsByTagNameNS(CNXML_NS, '*')) {
      const id = element.getAttribute('id');
      if (element.localName === 'figure') labels.set(id, `Figure ${chapterNumber}.${++figures}`);
      if (element.localName === 'table') labels.set(id, `Table ${chapterNumber}.${++tables}`);
    }
  }
  return labels;
}

class ChapterWriter {
  constructor({ labels, images, pageBreaksBefore }) {
    this.labels = labels;
    this.images = images;
    this.pageBreaksBefore = pageBreaksBefore;
  }

  inline(node) {
    let html = '';
    for (const child of node.childNodes) {
      if (child.nodeType === 3) html += escapeText(child.nodeValue);
      else if (child.nodeType === 1) html += this.inlineElement(child);
    }
    return html;
  }

  inlineElement(element) {
    const inner = () => this.inline(element);
    switch (element.localName) {
      case 'emphasis': {
        const effect = element.getAttribute('effect') ?? 'bold';
        if (effect === 'italics') return `<em>${inner()}</em>`;
        if (effect === 'bold') return `<strong>${inner()}</strong>`;
        if (effect === 'underline') return `<u>${inner()}</u>`;
        throw new CnxmlError(`emphasis effect "${effect}" is not supported`);
      }
      case 'term':
        return classesOf(element).includes('no-emphasis') ? inner() : `<strong class="term">${inner()}</strong>`;
      case 'link': {
        const url = element.getAttribute('url');
        if (url) return `<a href="${escapeAttr(url)}">${inner()}</a>`;
        const target = element.getAttribute('target-id');
        const label = this.labels.get(target);
        if (!label) throw new CnxmlError(`link to unknown target "${target}"`);
        const text = element.textContent.trim() ? inner() : label;
        return `<a class="xref" href="#${escapeAttr(target)}">${text}</a>`;
      }
      default:
        throw new CnxmlError(`inline element <${element.localName}> is not supported`);
    }
  }

  blocks(container, depth) {
    return childElements(container)
      .map((child) => this.block(child, depth))
      .join('\n');
  }

  block(element, depth) {
    switch (element.localName) {
      case 'para':
        return `<p>${this.inline(element)}</p>`;
      case 'list':
        return this.list(element);
      case 'figure':
        return this.figure(element);
      case 'table':
        return this.table(element);
      case 'note':
        return this.note(element);
      case 'section':
        return this.section(element, depth);
      default:
        throw new CnxmlError(`block element <${element.localName}> is not supported`);
    }
  }

  list(element) {
    const items = childElements(element).map((item) => {
      if (item.localName !== 'item') throw new CnxmlError(`<${item.localName}> inside a list is not supported`);
      return `<li>${this.inline(item)}</li>`;
    });
    const enumerated = element.getAttribute('list-type') === 'enumerated';
    const style = element.getAttribute('number-style');
    if (!enumerated) return `<ul>${items.join('')}</ul>`;
    const type = style === 'lower-alpha' ? ' type="a"' : '';
    return `<ol${type}>${items.join('')}</ol>`;
  }

  figure(element) {
    const id = element.getAttribute('id');
    const media = firstChild(element, 'media');
    const image = media && firstChild(media, 'image');
    const caption = firstChild(element, 'caption');
    if (!image) throw new CnxmlError(`figure ${id} has no image`);
    const source = this.images.get(image.getAttribute('src'));
    if (!source) throw new CnxmlError(`figure ${id}: image ${image.getAttribute('src')} was not prepared`);
    const splash = classesOf(element).includes('splash');
    const style = splash ? '' : ` style="width:${imageWidthInches(source).toFixed(2)}in"`;
    const alt = media.getAttribute('alt') ?? '';
    const captionHtml = caption ? ` ${this.inline(caption)}` : '';
    return [
      `<figure id="${escapeAttr(id)}" class="${splash ? 'figure splash' : 'figure'}">`,
      `<img src="${escapeAttr(source.href)}" alt="${escapeAttr(alt)}"${style}>`,
      `<figcaption><span class="float-label">${this.labels.get(id)}</span>${captionHtml}</figcaption>`,
      '</figure>',
    ].join('');
  }

  table(element) {
    const id = element.getAttribute('id');
    const group = firstChild(element, 'tgroup');
    if (!group) throw new CnxmlError(`table ${id} has no tgroup`);
    const head = firstChild(group, 'thead');
    const body = firstChild(group, 'tbody');
    const headRows = head ? childElements(head) : [];
    const columns = Number(group.getAttribute('cols'));
    // A "top-titled" table carries its title as a first head row spanning every column.
    let title = '';
    if (classesOf(element).includes('top-titled') && headRows.length > 0) {
      const titleRow = headRows.shift();
      title = ` ${childElements(titleRow)
        .map((entry) => this.inline(entry))
        .join(' ')}`;
    }
    const row = (rowElement, cell) =>
      `<tr>${childElements(rowElement)
        .filter((entry) => entry.localName === 'entry')
        .map((entry) => `<${cell}>${this.inline(entry)}</${cell}>`)
        .join('')}</tr>`;
    const columnClass = columns === 2 ? ' class="two-columns"' : '';
    return [
      `<figure id="${escapeAttr(id)}" class="table-float">`,
      `<figcaption><span class="float-label">${this.labels.get(id)}</span>${title}</figcaption>`,
      `<table${columnClass}>`,
      headRows.length ? `<thead>${headRows.map((r) => row(r, 'th')).join('')}</thead>` : '',
      body ? `<tbody>${childElements(body).map((r) => row(r, 'td')).join('')}</tbody>` : '',
      '</table></figure>',
    ].join('');
  }

  note(element) {
    const kind = classesOf(element).find((name) => name !== 'psychology') ?? 'note';
    const parts = [];
    for (const child of childElements(element)) {
      if (child.localName === 'label') parts.push(`<div class="feature-label">${this.inline(child)}</div>`);
      else if (child.localName === 'title') parts.push(`<div class="feature-title">${this.inline(child)}</div>`);
      else parts.push(this.block(child, 3));
    }
    return `<aside class="feature ${escapeAttr(kind)}">${parts.join('\n')}</aside>`;
  }

  section(element, depth) {
    const titleElement = firstChild(element, 'title');
    const title = titleElement ? bookTitleCase(titleElement.textContent) : '';
    const level = Math.min(depth, 4);
    const body = childElements(element)
      .filter((child) => child !== titleElement)
      .map((child) => this.block(child, depth + 1))
      .join('\n');
    const heading = title ? `<h${level}>${escapeText(title)}</h${level}>` : '';
    const pageBreak = this.pageBreaksBefore.has(element.getAttribute('id')) ? ' class="new-page"' : '';
    return `<section${pageBreak}>${heading}\n${body}</section>`;
  }
}

/** Display width of an image: its share of the widest source image, kept under a height cap. */
const COLUMN_WIDTH_IN = 6.5;
const MAX_IMAGE_HEIGHT_IN = 3.0;
function imageWidthInches({ width, height }) {
  const byWidth = COLUMN_WIDTH_IN * Math.min(1, width / FULL_WIDTH_PIXELS);
  const byHeight = (MAX_IMAGE_HEIGHT_IN * width) / height;
  return Math.min(byWidth, byHeight);
}

function learningObjectives(writer, root) {
  const metadata = firstChild(root, 'metadata');
  const abstract = metadata && firstChild(metadata, 'abstract', MDML_NS);
  if (!abstract || childElements(abstract).length === 0) return '';
  const body = childElements(abstract)
    .map((child) => writer.block(child, 3))
    .join('\n');
  return `<aside class="objectives"><div class="feature-label">Learning Objectives</div>\n${body}</aside>`;
}

function exerciseItems(writer, section) {
  return childElements(section)
    .filter((child) => child.localName === 'exercise')
    .map((exercise) => {
      const problem = firstChild(exercise, 'problem');
      if (!problem) throw new CnxmlError(`exercise ${exercise.getAttribute('id')} has no problem`);
      return `<li>${writer.blocks(problem, 3)}</li>`;
    });
}

/**
 * @param {object} options
 * @param {{id: string, root: Element}[]} options.modules the chapter's modules in reading order, introduction first
 * @param {number} options.chapterNumber
 * @param {string} options.chapterTitle
 * @param {string} options.documentTitle the PDF's title
 * @param {Map<string, {href: string, width: number, height: number}>} options.images prepared images by CNXML src
 * @param {string} options.stylesheet CSS text
 * @param {string} options.colophon HTML of the closing attribution note
 * @param {Set<string>} [options.pageBreaksBefore] ids of CNXML sections that start a new page
 */
export function chapterToHtml({ modules, chapterNumber, chapterTitle, documentTitle, images, stylesheet, colophon, pageBreaksBefore = new Set() }) {
  const labels = numberFloats(modules, chapterNumber);
  const writer = new ChapterWriter({ labels, images, pageBreaksBefore });
  const [intro, ...sections] = modules;
  const endMatter = new Map(END_MATTER.map(({ className }) => [className, []]));
  const keyTerms = [];

  const contentOf = ({ id, root }) => {
    const content = firstChild(root, 'content');
    if (!content) throw new CnxmlError(`${id}: no content`);
    const glossary = firstChild(root, 'glossary');
    for (const definition of glossary ? childElements(glossary) : []) {
      const term = firstChild(definition, 'term');
      const meaning = firstChild(definition, 'meaning');
      if (!term || !meaning) throw new CnxmlError(`${id}: glossary entry without term or meaning`);
      keyTerms.push({ sortKey: term.textContent.trim().toLowerCase(), term: writer.inline(term), meaning: writer.inline(meaning) });
    }
    return childElements(content).filter((child) => {
      const kind = child.localName === 'section' ? classesOf(child).find((name) => endMatter.has(name) || DROPPED_SECTIONS.has(name)) : undefined;
      if (!kind) return true;
      if (endMatter.has(kind)) endMatter.get(kind).push({ module: id, section: child });
      return false;
    });
  };

  const sectionNumber = (index) => `${chapterNumber}.${index + 1}`;
  const sectionTitle = ({ root }) => bookTitleCase(firstChild(root, 'title').textContent);

  const introBlocks = contentOf(intro);
  const splash = introBlocks.filter((child) => child.localName === 'figure');
  const introText = introBlocks.filter((child) => child.localName !== 'figure');
  const opener = [
    '<section class="chapter-opener">',
    `<h1 class="chapter-title"><span class="chapter-number">${chapterNumber}</span> <span class="chapter-name">${escapeText(chapterTitle)}</span></h1>`,
    splash.map((figure) => writer.figure(figure)).join('\n'),
    '<aside class="chapter-outline"><div class="feature-label">Chapter Outline</div><ol>',
    sections.map((module, index) => `<li><span class="section-number">${sectionNumber(index)}</span> ${escapeText(sectionTitle(module))}</li>`).join(''),
    '</ol></aside>',
    introText.map((child) => writer.block(child, 2)).join('\n'),
    '</section>',
  ].join('\n');

  const bodySections = sections.map((module, index) => {
    const blocks = contentOf(module);
    return [
      `<section class="numbered-section" id="section-${sectionNumber(index)}">`,
      `<h1><span class="section-number">${sectionNumber(index)}</span> ${escapeText(sectionTitle(module))}</h1>`,
      learningObjectives(writer, module.root),
      blocks.map((child) => writer.block(child, 2)).join('\n'),
      '</section>',
    ].join('\n');
  });

  const moduleIndex = new Map(sections.map((module, index) => [module.id, index]));
  keyTerms.sort((a, b) => a.sortKey.localeCompare(b.sortKey, 'en'));
  let questionNumber = 0;
  const endParts = [
    '<section class="end-matter key-terms-section"><h1>Key Terms</h1><dl class="key-terms">',
    keyTerms.map(({ term, meaning }) => `<div class="key-term"><dt>${term}</dt><dd>${meaning}</dd></div>`).join('\n'),
    '</dl></section>',
  ];
  for (const { className, title } of END_MATTER) {
    const entries = endMatter.get(className);
    if (entries.length === 0) continue;
    endParts.push(`<section class="end-matter ${className}"><h1>${title}</h1>`);
    if (className === 'summary') {
      for (const { module, section } of entries) {
        const index = moduleIndex.get(module);
        endParts.push(`<h2><span class="section-number">${sectionNumber(index)}</span> ${escapeText(sectionTitle(sections[index]))}</h2>`);
        endParts.push(childElements(section).filter((child) => child.localName !== 'title').map((child) => writer.block(child, 3)).join('\n'));
      }
    } else {
      const items = entries.flatMap(({ section }) => exerciseItems(writer, section));
      endParts.push(`<ol class="questions" start="${questionNumber + 1}">${items.join('\n')}</ol>`);
      questionNumber += items.length;
    }
    endParts.push('</section>');
  }

  return [
    '<!DOCTYPE html>',
    '<html lang="en"><head><meta charset="utf-8">',
    `<title>${escapeText(documentTitle)}</title>`,
    `<style>\n${stylesheet}\n</style>`,
    '</head><body>',
    opener,
    ...bodySections,
    ...endParts,
    `<footer class="colophon">${colophon}</footer>`,
    '</body></html>',
  ].join('\n');
}
