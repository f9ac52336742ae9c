import { describe, expect, it } from 'vitest';
import type { DocumentSection } from '../../store';
import { documentId } from '../../store/testing/testFixtures';
import { nestNumberedSections } from './numberedChapters';

type Row = [title: string, depth: number, pageStart: number, pageEnd: number];

const sectionsOf = (rows: readonly Row[]): DocumentSection[] =>
  rows.map(([title, depth, pageStart, pageEnd], index) => ({ sectionId: `s${index}`, documentId, title, depth, pageStart, pageEnd, source: 'pdf-outline' }));

const shape = (sections: readonly DocumentSection[]): Row[] => sections.map((s) => [s.title, s.depth, s.pageStart, s.pageEnd]);

describe('nestNumberedSections', () => {
  it.each<[string, Row[], Row[]]>([
    [
      'a chapter listed beside its sections holds them and the end-of-chapter material after them',
      [
        ['1 Introduction to Psychology', 0, 0, 0],
        ['1.1 What Is Psychology?', 0, 1, 2],
        ['Why Study Psychology?', 1, 2, 2],
        ['1.2 History of Psychology', 0, 3, 12],
        ['Key Terms', 0, 13, 13],
        ['Summary', 0, 14, 14],
        ['2 Research Methods', 0, 15, 15],
        ['2.1 Why Is Research Important?', 0, 16, 20],
        ['Index', 0, 21, 22],
      ],
      [
        ['1 Introduction to Psychology', 0, 0, 14],
        ['1.1 What Is Psychology?', 1, 1, 2],
        ['Why Study Psychology?', 2, 2, 2],
        ['1.2 History of Psychology', 1, 3, 12],
        ['Key Terms', 1, 13, 13],
        ['Summary', 1, 14, 14],
        ['2 Research Methods', 0, 15, 20],
        ['2.1 Why Is Research Important?', 1, 16, 20],
        ['Index', 0, 21, 22],
      ],
    ],
    [
      "a chapter's own entries before its first listed section keep their level",
      [
        ['Chapter 3: Acids', 0, 0, 1],
        ['Learning objectives', 1, 0, 0],
        ['3.1 Buffers', 0, 2, 4],
      ],
      [
        ['Chapter 3: Acids', 0, 0, 4],
        ['Learning objectives', 1, 0, 0],
        ['3.1 Buffers', 1, 2, 4],
      ],
    ],
  ])('%s', (_, rows, expected) => {
    expect(shape(nestNumberedSections(sectionsOf(rows)))).toEqual(expected);
  });

  it.each<[string, Row[]]>([
    ['sections of another chapter', [['1 Basics', 0, 0, 3], ['2.1 Details', 0, 4, 5]]],
    ['end-of-chapter material without a section before it', [['1 Basics', 0, 0, 3], ['Summary', 0, 4, 5]]],
    ['a nested outline', [['1 Basics', 0, 0, 5], ['1.1 Terms', 1, 0, 2], ['1.2 Uses', 1, 3, 5]]],
    ['unnumbered chapters', [['Introduction', 0, 0, 3], ['Methods', 0, 4, 5]]],
  ])('leaves %s as they are', (_, rows) => {
    const sections = sectionsOf(rows);
    expect(nestNumberedSections(sections)).toEqual(sections);
  });
});
