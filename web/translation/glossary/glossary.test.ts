import { describe, expect, it } from 'vitest';
import type { GlossaryTerm } from '../../store';
import {
  filterPlausibleGlossaryTerms,
  glossaryForRequest,
  isPlausibleSourceTerm,
  mergeGlossaryAdditions,
  selectGlossaryTerms,
  stripLeadingFunctionWords,
  termOccursIn,
} from './glossary';
import { harvestParentheticalTerms } from './glossaryHarvest';

const documentId = '5d1c8a4e-2f3b-4c5d-8e6f-7a8b9c0d1e2f';
const blockId = '9a8b7c6d-5e4f-4a3b-8c2d-1e0f9a8b7c6d';

function term(sourceTerm: string, targetTerm = '術語', n = 0): GlossaryTerm {
  return {
    termId: `00000000-0000-4000-8000-${n.toString(16).padStart(12, '0')}`,
    documentId,
    sourceTerm,
    targetTerm,
    sourceBlockIds: [],
    createdAt: '2026-01-01T00:00:00Z',
  };
}

describe('plausibility', () => {
  it.each([
    ['Kidney', true],
    ['renal failure', true],
    ['kidney', false],
    ['3D printing', false],
    ['e.g. Kidney', false],
    ['I.E. Something', false],
    ['etc', false],
    ['Etcetera', true],
    ['Élan', true],
    ['', false],
  ])('source term %j → %s', (text, plausible) => {
    expect(isPlausibleSourceTerm(text)).toBe(plausible);
  });

  it.each([
    ['腎臟', true],
    ['腎', false],
    ['十二個字元的超長術語譯名啊', false],
    ['十一個字元的長術語譯名', true],
    ['這是腎臟', false],
    ['腎臟，肝臟', false],
    ['kidney,liver', false],
  ])('rendering %j plausible: %s', (rendering, plausible) => {
    expect(filterPlausibleGlossaryTerms([term('Kidney', rendering)])).toHaveLength(plausible ? 1 : 0);
  });

  it.each([
    ['與高血壓', '高血壓'],
    ['以及腎小球', '腎小球'],
    ['的之腎臟', '腎臟'],
    ['在由', '在由'],
    ['與和', '與和'],
    ['包括的', '的'],
  ])('stripLeadingFunctionWords(%j) = %j', (text, stripped) => {
    expect(stripLeadingFunctionWords(text)).toBe(stripped);
  });
});

describe('termOccursIn', () => {
  it.each([
    ['Cell', 'The cellular response', false],
    ['Cell', 'Each cell divides.', true],
    ['Cell', 'cell2cell', false],
    ['C++', 'Written in C++ today', true],
    ['C++', 'C+++', true],
    ['a.b', 'axb', false],
    ['(x)', 'see (X) here', true],
    ['腎臟', '慢性腎臟病', true],
    ['GFR值', '測得 gfr值 偏低', true],
    ['', 'anything', false],
  ])('%j in %j → %s', (source, text, occurs) => {
    expect(termOccursIn(source, text)).toBe(occurs);
  });
});

describe('selectGlossaryTerms', () => {
  const named = (n: number, prefix: string) => term(`${prefix}${String(n).padStart(3, '0')} Term`, '術語', n);

  it.each([
    [60, 50, 0],
    [45, 45, 5],
    [0, 0, 10],
  ])('with %i of 200 terms occurring: %i occurring and %i others', (occurringCount, expectOccurring, expectOthers) => {
    const occurring = Array.from({ length: occurringCount }, (_, n) => named(n, 'Zed'));
    const others = Array.from({ length: 200 - occurringCount }, (_, n) => named(n + 500, 'Alpha'));
    const stored = [...others.slice(0, 3), ...occurring, ...others.slice(3)];
    const blocks = [{ text: occurring.map((t) => t.sourceTerm).join(' and ') }];
    const selected = selectGlossaryTerms(stored, blocks);
    const selectedOccurring = selected.filter((t) => t.sourceTerm.startsWith('Zed'));
    expect(selectedOccurring).toEqual(occurring.slice(0, expectOccurring));
    expect(selected.filter((t) => t.sourceTerm.startsWith('Alpha'))).toEqual(others.slice(0, expectOthers));
    expect(selected.map((t) => t.sourceTerm)).toEqual(
      [...selected.map((t) => t.sourceTerm)].sort((a, b) => a.localeCompare(b, 'en')),
    );
  });

  it('gives nothing for no terms or no room', () => {
    expect(selectGlossaryTerms([term('Kidney')], [{ text: 'Kidney' }], { maxTerms: 0 })).toEqual([]);
    expect(selectGlossaryTerms([], [{ text: 'Kidney' }])).toEqual([]);
  });

  it('a term with regular-expression characters does not break the selection', () => {
    const terms = [term('C++'), term('[Na+]'), term('(a|b)*'), term('\\d')];
    expect(selectGlossaryTerms(terms, [{ text: 'Uses C++ and [Na+]' }], { topFrequent: 0 }).map((t) => t.sourceTerm)).toEqual(
      ['[Na+]', 'C++'].sort((a, b) => a.localeCompare(b, 'en')),
    );
  });
});

describe('glossaryForRequest', () => {
  it('keeps the first rendering of a source term and gives nothing when empty', () => {
    expect(glossaryForRequest([term('Kidney', '腎臟'), term('Kidney', '腰子'), term('Liver', '肝臟')])).toEqual({
      Kidney: '腎臟',
      Liver: '肝臟',
    });
    expect(glossaryForRequest([])).toBeUndefined();
  });

  it('stops at 300 entries', () => {
    const terms = Array.from({ length: 320 }, (_, n) => term(`Term ${n}`, '術語', n));
    expect(Object.keys(glossaryForRequest(terms)!)).toHaveLength(300);
  });

  it('cuts at the first term that would pass 12,000 characters', () => {
    // 35 characters each: 250 terms take 8,750 characters; the long one would pass the budget.
    const terms = Array.from({ length: 300 }, (_, n) => term(`Term ${String(n).padStart(24, '0')}`, '術語術語術語', n));
    terms.splice(250, 0, term(`Long ${'x'.repeat(4_000)}`, '術語', 999));
    const glossary = glossaryForRequest(terms)!;
    expect(Object.keys(glossary)).toHaveLength(250);
    const chars = Object.entries(glossary).reduce((sum, [k, v]) => sum + k.length + v.length, 0);
    expect(chars).toBeLessThanOrEqual(12_000);
  });

  it('a source term named __proto__ is an ordinary key', () => {
    const glossary = glossaryForRequest([term('__proto__', '原型')])!;
    expect(Object.keys(glossary)).toEqual(['__proto__']);
    expect(JSON.stringify(glossary)).toBe('{"__proto__":"原型"}');
  });
});

describe('growing the glossary', () => {
  const fields = { newId: () => '11111111-1111-4111-8111-111111111111', now: () => '2026-02-02T00:00:00Z' };

  it('merges plausible additions once, compared without case', () => {
    const merged = mergeGlossaryAdditions(
      documentId,
      [
        { term: ' Renal failure ', rendering: '與腎衰竭' },
        { term: 'renal FAILURE', rendering: '腎功能衰竭' },
        { term: 'Kidney', rendering: '腎臟' },
        { term: 'Nephron', rendering: '十二個字元的超長術語譯名啊' },
        { term: 'Nephritis', rendering: '是腎炎' },
        { term: 'nephron', rendering: '腎元' },
      ],
      [term('KIDNEY', '腎')],
      fields,
    );
    expect(merged?.slice(1)).toEqual([
      {
        termId: fields.newId(),
        documentId,
        sourceTerm: 'Renal failure',
        targetTerm: '腎衰竭',
        sourceBlockIds: [],
        createdAt: fields.now(),
      },
    ]);
    expect(mergeGlossaryAdditions(documentId, [{ term: 'kidney', rendering: '腎臟' }], [], fields)).toBeUndefined();
  });

  it('adds nothing to a full glossary and stops at 300 terms', () => {
    const full = Array.from({ length: 300 }, (_, n) => term(`Term ${n}`, '術語', n));
    expect(mergeGlossaryAdditions(documentId, [{ term: 'Kidney', rendering: '腎臟' }], full)).toBeUndefined();
    const merged = mergeGlossaryAdditions(
      documentId,
      [
        { term: 'Kidney', rendering: '腎臟' },
        { term: 'Liver', rendering: '肝臟' },
      ],
      full.slice(0, 299),
    );
    expect(merged?.map((t) => t.sourceTerm).slice(-1)).toEqual(['Kidney']);
    expect(merged).toHaveLength(300);
  });

  it.each([
    ['腎小球過濾率（Glomerular filtration rate）', 'Glomerular filtration rate', '腎小球過濾率'],
    ['與高血壓（Hypertension）有關', 'Hypertension', '高血壓'],
    ['以及腎小球（glomerulus）', undefined, undefined],
    ['腎小球（Glomerulus ）', undefined, undefined],
    ['數值（3D model）', undefined, undefined],
    ['約翰·納許（John Nash）', 'John Nash', '約翰·納許'],
    ['約翰‧納許（John Nash）', 'John Nash', '約翰‧納許'],
  ])('harvests %j', (body, sourceTerm, targetTerm) => {
    const harvested = harvestParentheticalTerms(documentId, [{ body, evidence: [{ blockId, pageIndex: 0, excerpt: 'x' }] }], []);
    if (sourceTerm === undefined) {
      expect(harvested).toBeUndefined();
    } else {
      expect(harvested).toEqual([expect.objectContaining({ sourceTerm, targetTerm, sourceBlockIds: [blockId] })]);
    }
  });
});
