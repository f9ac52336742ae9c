import { z } from 'zod';
import { onFirstUse } from './onFirstUse';
import { count, label, positive, uuid } from './valueKinds';

/** Schemas of a book's map: per-section text features, content types and heading lines. */

export const currentBookMapStructureVersion = 10;

/** Section id of the whole-book entry that collects pages outside every section. */
export const wholeBookSectionId = '__book__';

export const contentTypeSchema = onFirstUse(() =>
  z.enum(['comparison', 'mechanism', 'criteria', 'procedure', 'narrative']),
);
export type ContentType = z.infer<typeof contentTypeSchema>;

export const routingTextFeaturesSchema = onFirstUse(() =>
  z.object({
    blockCount: count(),
    totalChars: count(),
    kindCounts: z.object({
      heading: count(),
      paragraph: count(),
      caption: count(),
      table: count(),
      figure: count(),
      footnote: count(),
    }),
    hasTableOrCaption: z.boolean(),
    paragraphCharSum: count(),
    numericTokenCount: count(),
    numericDensity: z.number().min(0),
    averageParagraphChars: z.number().min(0),
    markerCounts: z.object({
      comparison: count(),
      mechanism: count(),
      criteria: count(),
      procedure: count(),
    }),
  }),
);
export type RoutingTextFeatures = z.infer<typeof routingTextFeaturesSchema>;

export const sectionStatsSchema = onFirstUse(() =>
  z.object({
    sectionId: label(),
    title: label(),
    pageStart: count(),
    pageEnd: count(),
    features: routingTextFeaturesSchema,
    contentType: contentTypeSchema,
    estimatedUnits: count(),
  }),
);
export type SectionStats = z.infer<typeof sectionStatsSchema>;

export const headingLineSchema = onFirstUse(() =>
  z.object({
    text: label(),
    pageIndex: count(),
    readingOrder: count(),
  }),
);
export type HeadingLine = z.infer<typeof headingLineSchema>;

export const bookMapSchema = onFirstUse(() =>
  z.object({
    structureVersion: z.literal(currentBookMapStructureVersion),
    documentId: uuid(),
    pageCount: positive(),
    builtPages: z.array(count()),
    sections: z.array(sectionStatsSchema),
    headings: z.array(headingLineSchema),
  }),
);
export type BookMap = z.infer<typeof bookMapSchema>;
